/*
 * Drives the feedback dialog from outside and checks what it leaves behind: the log entry in the
 * working directory, the mail link handed to the desktop shell, the boxes shown and the dialog's
 * result. Each test runs in a fresh temporary directory with a recording shell, a scripted
 * prompter and a fixed clock, all installed by init() and undone by cleanup(). Log and link are
 * ready as soon as the click returns, while the closing box comes later through the event loop, so
 * the tests wait for it.
 */
#include "app/dashboard/feedback_dialog.h"
#include "core/clock.h"
#include "core/output.h"
#include "fake_opener.h"
#include "recording_shell.h"
#include "scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString address = QStringLiteral("destek@example.org");

} // namespace

// Qt Test calls init() and cleanup() around each row of a _data table too, so one row's log file
// is gone before the next row starts.
class TestFeedbackDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sent_message_is_logged_and_mailed_data();
    void sent_message_is_logged_and_mailed();
    void blank_message_only_warns();
    void every_message_gets_its_own_entry();
    void refused_link_keeps_the_dialog_open_data();
    void refused_link_keeps_the_dialog_open();
    void unwritable_log_still_opens_the_mail_data();
    void unwritable_log_still_opens_the_mail();

private:
    QString log_text() const {
        QFile file(dir->filePath(QStringLiteral("oneri_loglari.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }
    // Goes through the dialog's own widgets; click() runs the handler before it returns.
    void send(FeedbackDialog& dialog, const QString& text) {
        dialog.text_edit->setPlainText(text);
        dialog.btn_send->click();
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString previous_dir;
    std::shared_ptr<test::RecordingShell> shell;
    // Whatever shell was installed before the test, kept so that cleanup() can put it back.
    std::shared_ptr<platform::DesktopShell> previous_shell;
    std::shared_ptr<test::ScriptedPrompter> prompter;
    std::unique_ptr<ScopedPrompter> scoped_prompter;
    std::unique_ptr<core::ScopedClock> clock;
};

void TestFeedbackDialog::init() {
    dir = std::make_unique<QTemporaryDir>();
    previous_dir = QDir::currentPath();
    // The log is looked for under dir, so the dialog has to run with dir as its current directory.
    QDir::setCurrent(dir->path());
    shell = std::make_shared<test::RecordingShell>();
    previous_shell = platform::set_desktop_shell(shell);
    prompter = std::make_shared<test::ScriptedPrompter>();
    scoped_prompter = std::make_unique<ScopedPrompter>(prompter);
    // Freezes the time, which makes the stamp "[2026-12-16 14:05:09]" comparable to the letter.
    clock = std::make_unique<core::ScopedClock>(
        std::make_shared<core::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(14, 5, 9))));
}

void TestFeedbackDialog::cleanup() {
    clock.reset();
    scoped_prompter.reset();
    platform::set_desktop_shell(previous_shell);
    // Step out of the temporary directory before dir.reset() deletes it.
    QDir::setCurrent(previous_dir);
    dir.reset();
}

void TestFeedbackDialog::sent_message_is_logged_and_mailed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QByteArray>("body");
    // Trimming applies to log and link alike; "ü" is the UTF-8 pair C3 BC, hence %C3%BC.
    QTest::newRow("blanks around are dropped") << "  Merhaba dünya\n"
                                               << "[2026-12-16 14:05:09] Merhaba dünya\n"
                                               << QByteArray("Merhaba%20d%C3%BCnya");
    // Only the outer blanks go: the inner newline stays in the log and becomes %0A in the link.
    QTest::newRow("inner line breaks stay") << "\n Satır bir\nSatır iki \n\n"
                                            << "[2026-12-16 14:05:09] Satır bir\nSatır iki\n"
                                            << QByteArray("Sat%C4%B1r%20bir%0ASat%C4%B1r%20iki");
    // A bare "&" would end the body field of the link, so it must travel as %26; "/" and "~" may
    // stay as they are.
    QTest::newRow("link characters are encoded") << "a&b?c=d/e+f~g"
                                                 << "[2026-12-16 14:05:09] a&b?c=d/e+f~g\n"
                                                 << QByteArray("a%26b%3Fc%3Dd/e%2Bf~g");
    QTest::newRow("turkish letters as their bytes") << "şğ"
                                                    << "[2026-12-16 14:05:09] şğ\n"
                                                    << QByteArray("%C5%9F%C4%9F");
}

void TestFeedbackDialog::sent_message_is_logged_and_mailed() {
    QFETCH(QString, typed);
    QFETCH(QString, logged);
    QFETCH(QByteArray, body);
    FeedbackDialog dialog(nullptr, address);
    send(dialog, typed);
    // An entry ends with a line of 30 dashes.
    QCOMPARE(log_text(), logged + QString(30, u'-') + u'\n');
    QCOMPARE(shell->opened.size(), 1);
    // Comparing the encoded bytes shows the escapes themselves, which a decoded URL would hide.
    QCOMPARE(shell->opened.first().toEncoded(),
             "mailto:destek@example.org?subject=Selvor%20Oneri&body=" + body);
    QVERIFY(prompter->shown.isEmpty()); // nothing is claimed before the mail program answered
    // The button is off while the answer is awaited, so a second click cannot send the message
    // twice.
    QVERIFY(!dialog.btn_send->isEnabled());
    QTRY_COMPARE(prompter->titles(), QStringList{"Teşekkürler"});
    QCOMPARE(prompter->shown.first().text,
             QStringLiteral(
                 "Geri bildiriminiz için teşekkürler!\nMesajınız kaydedildi ve mail istemciniz açıldı."));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestFeedbackDialog::blank_message_only_warns() {
    FeedbackDialog dialog(nullptr, address);
    send(dialog, QStringLiteral("  \n\t \n"));
    QCOMPARE(prompter->shown.size(), 1);
    QCOMPARE(prompter->shown.first().kind + "|" + prompter->shown.first().title + "|" +
                 prompter->shown.first().text,
             QStringLiteral("warning|Uyarı|Lütfen bir mesaj yazınız."));
    QCOMPARE(log_text(), QStringLiteral("<none>"));
    QVERIFY(shell->opened.isEmpty());
    // Rejected is also a QDialog's initial result, so this shows that the dialog was not accepted.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestFeedbackDialog::every_message_gets_its_own_entry() {
    const QString rule = QString(30, u'-') + u'\n';
    FeedbackDialog first(nullptr, address);
    send(first, QStringLiteral("Bir"));
    FeedbackDialog second(nullptr, address);
    send(second, QStringLiteral("İki"));
    // Both stamps are equal because the clock stands still; the second dialog appends to the first
    // one's log.
    QCOMPARE(log_text(), "[2026-12-16 14:05:09] Bir\n" + rule + "[2026-12-16 14:05:09] İki\n" + rule);
}

void TestFeedbackDialog::refused_link_keeps_the_dialog_open_data() {
    QTest::addColumn<bool>("real_opener"); // the desktop's shell on an opener that fails
    QTest::newRow("shell refuses") << false;
    QTest::newRow("opener exits with an error") << true;
}

void TestFeedbackDialog::refused_link_keeps_the_dialog_open() {
    QFETCH(bool, real_opener);
    shell->opens = false;
    // Built for both rows but installed for one; cleanup() restores the earlier shell in either
    // case.
    const test::FakeOpener opener(3);
    if (real_opener)
        platform::set_desktop_shell(opener.shell);
    FeedbackDialog dialog(nullptr, address);
    // The dialog must be on screen first, or the later isVisible() check would prove nothing.
    dialog.show();
    send(dialog, QStringLiteral("Merhaba"));
    QTRY_COMPARE(prompter->titles(), QStringList{"Hata"});
    QCOMPARE(prompter->shown.first().text,
             QStringLiteral("Mail programı açılamadı: bu bağlantıyı açan bir program bulunamadı."));
    // The message is kept in the log, and the dialog stays for another try.
    QVERIFY(log_text().startsWith(QStringLiteral("[2026-12-16 14:05:09] Merhaba\n")));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.btn_send->isEnabled());
    // Lets the started opener finish before the fake that owns the shell goes out of scope.
    QTRY_COMPARE(opener.shell->running_openers(), 0);
}

void TestFeedbackDialog::unwritable_log_still_opens_the_mail_data() {
    QTest::addColumn<QString>("log"); // what stands where the log file would be
    QTest::newRow("a folder in its place") << "folder";
    // Opening and writing succeed; the bytes fail only when they reach the disk.
    QTest::newRow("a full disk") << "/dev/full";
}

void TestFeedbackDialog::unwritable_log_still_opens_the_mail() {
    QFETCH(QString, log);
    const QString log_path = dir->filePath(QStringLiteral("oneri_loglari.txt"));
    // A folder of that name cannot be opened for writing; the link sends the writes to a device
    // that is always full.
    QVERIFY(log == u"folder" ? QDir().mkdir(log_path) : QFile::link(log, log_path));
    // Must exist before the send, since the log error is printed during the click.
    core::OutputCapture output;
    FeedbackDialog dialog(nullptr, address);
    send(dialog, QStringLiteral("Merhaba"));
    QCOMPARE(output.printed().size(), 1);
    QVERIFY(output.printed().first().startsWith(QStringLiteral("Log hatası: ")));
    QCOMPARE(shell->opened.size(), 1);
    QTRY_COMPARE(prompter->titles(), QStringList{"Teşekkürler"});
    // The mail did open, so the box still thanks the user but says that the message was not saved
    // here.
    QCOMPARE(prompter->shown.first().text,
             QStringLiteral("Geri bildiriminiz için teşekkürler!\nMail istemciniz açıldı.\nMesajınız bu "
                            "bilgisayara kaydedilemedi (oneri_loglari.txt)."));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestFeedbackDialog)
#include "tst_feedback_dialog.moc"
