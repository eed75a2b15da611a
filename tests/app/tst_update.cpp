// The update check, the update question, the installer download and its start, against a
// local server.
#include "app/update/guncelleme_ajan.h"
#include "app/update/indirme_ajan.h"
#include "platform/installer_verifier.h"
#include "recording_shell.h"
#include "support/local_http_server.h"
#include "support/patience.h"
#include "support/scoped_variable.h"
#include "window_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// verify() has no result, so returning without an exception lets the downloaded file through to
// its start. Only the test of a successful installation installs it; the refusal test keeps the
// verifier that is in force by default.
class AcceptingVerifier final : public platform::InstallerVerifier {
public:
    void verify(const QString&) override {}
};

// Puts the braces around the members, so that a row states only the keys that matter to it.
// Without members the body is {}, a valid JSON object that holds no version.
QByteArray feed(const QByteArray& members) {
    return "{" + members + "}";
}

} // namespace

// Most tests work on a Desk of their own: a window, a local server, a recording shell and an empty
// temporary folder. A test prepares the server's answers, starts a check or a download on the
// window, lets the event loop run until the window's worker pointer is null again, and then
// compares the recorded boxes, started programs and leftover files. The version comparison and the
// size limit are tested directly, without a window.
class TstUpdate : public QObject {
    Q_OBJECT

    struct Desk {
        // Members are initialised in the order they are declared, and later ones use earlier ones:
        // the shell exists before it is installed, the folder before TMPDIR names it, and both are
        // in place before the window is built. Keep this order when adding a member.
        test::WindowFixture fixture;
        test::LocalHttpServer server;
        std::shared_ptr<test::RecordingShell> shell = std::make_shared<test::RecordingShell>();
        // Installs the recording shell and keeps the one it replaces, which the destructor puts
        // back.
        std::shared_ptr<platform::DesktopShell> previous_shell = platform::set_desktop_shell(shell);
        QTemporaryDir system_temp;
        // Downloads go below the system's temporary folder: this test's own.
        test::ScopedVariable temp_folder{"TMPDIR", system_temp.path()};
        AnaPencere& window = fixture.build();

        Desk() {
            QVERIFY(system_temp.isValid());
            shell->opens = false;
            shell->starts = true;
            fixture.db->set_ayar(QStringLiteral("guncelleme_sunucusu"), server.url(QString()));
        }
        // The shell is set for the whole process, so it has to be put back or the next test would
        // find this desk's shell as its previous one.
        ~Desk() { platform::set_desktop_shell(previous_shell); }

        // Runs one check to its end. The macro keeps the event loop running while it waits, which
        // the worker's answer needs to reach the window; a null guncelleme_ajan means that the
        // check is over.
        void check(bool manual) {
            window.otomatik_guncelleme_denetle(manual);
            QTRY_VERIFY_WITH_TIMEOUT(!window.guncelleme_ajan, test::patience_ms);
        }
        // Returns at once when no download is running, so updateQuestion can also call it after a
        // declined question.
        void wait_for_download() { QTRY_VERIFY_WITH_TIMEOUT(!window.indirme_ajani, test::patience_ms); }
        // Names the files and folders directly below the temporary folder. An empty list therefore
        // shows that a folder made for the download is gone too, not just the installer.
        QStringList downloads_left() const {
            return QDir(system_temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        }
    };

private slots:
    // The window is shown and closed here; closing it must not end the test's own event loops.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    // The answer is 1 when the first version is newer, -1 when it is older and 0 when they are
    // equal. A text that can't be read as a version also gives 0, so it never counts as an update.
    void versionComparison_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("answer");
        QTest::newRow("patch newer") << "1.6.1"
                                     << "1.6.0" << 1;
        // Compared as texts, "1.10.0" would come before "1.9.9" because '1' sorts before '9'; as
        // numbers, 10 is greater than 9.
        QTest::newRow("numbers, not texts") << "1.10.0"
                                            << "1.9.9" << 1;
        QTest::newRow("longer is newer") << "1.6.0.1"
                                         << "1.6.0" << 1;
        // A missing part is not taken as zero: 1.6 is older than 1.6.0. The "older, by hand" row
        // of feedOutcome relies on this.
        QTest::newRow("shorter is older") << "1.6"
                                          << "1.6.0" << -1;
        QTest::newRow("older") << "1.5.9"
                               << "1.6.0" << -1;
        QTest::newRow("equal") << "1.6.0"
                               << "1.6.0" << 0;
        // Blanks around a part are ignored and 07 reads as 7, so both sides become 1, 7, 0.
        QTest::newRow("leading zeros and blanks") << " 1.07 .0"
                                                  << "1.7.0" << 0;
        QTest::newRow("leading v is unreadable") << "v1.7.0"
                                                 << "1.6.0" << 0;
        QTest::newRow("suffix is unreadable") << "1.7.0-beta"
                                              << "1.6.0" << 0;
        QTest::newRow("empty part") << "1..7"
                                    << "1.6.0" << 0;
        QTest::newRow("trailing dot") << "1.7."
                                      << "1.6.0" << 0;
        QTest::newRow("empty text") << ""
                                    << "1.6.0" << 0;
    }
    void versionComparison() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, answer);
        QCOMPARE(GuncellemeAjan::surum_karsilastir(first, second), answer);
        // Swapping the sides must turn the sign. This also puts each unreadable text on the second
        // side, where the answer has to stay 0.
        QCOMPARE(GuncellemeAjan::surum_karsilastir(second, first), -answer);
    }

    // Each row gives the server's answer, whether the user asked for the check, and the boxes
    // expected in order. The running version is 1.6.0. An empty list means that the user sees
    // nothing, as for a silent check that finds no update or fails.
    void feedOutcome_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QStringList>("shown"); // kind: title
        // Names below .invalid are reserved and never resolve, so no real host could be reached
        // through this address.
        const QByteArray newer =
            feed("\"latest_version\": \"1.7.0\", \"download_url\": \"https://x.invalid/s.exe\"");
        const QByteArray equal =
            feed("\"latest_version\": \"1.6.0\", \"download_url\": \"https://x.invalid/s.exe\"");
        const QStringList question{QStringLiteral("dialog: Yeni Güncelleme Mevcut!")};
        const QStringList current{QStringLiteral("information: Güncel")};
        const QStringList failed{QStringLiteral("warning: Bağlantı Hatası")};
        QTest::newRow("newer, silent") << 200 << newer << false << question;
        QTest::newRow("newer, by hand") << 200 << newer << true << question;
        QTest::newRow("equal, silent") << 200 << equal << false << QStringList();
        QTest::newRow("equal, by hand") << 200 << equal << true << current;
        QTest::newRow("older, by hand") << 200 << feed("\"latest_version\": \"1.6\"") << true << current;
        QTest::newRow("no version, by hand") << 200 << feed("") << true << current;
        QTest::newRow("version with v, by hand")
            << 200 << feed("\"latest_version\": \"v1.7.0\"") << true << current;
        QTest::newRow("not found, silent") << 404 << QByteArray("yok") << false << QStringList();
        QTest::newRow("not found, by hand") << 404 << QByteArray("yok") << true << failed;
        QTest::newRow("a web page, by hand") << 200 << QByteArray("<html>MEB</html>") << true << failed;
        QTest::newRow("a list, by hand") << 200 << QByteArray("[1]") << true << failed;
        // The byte FF never occurs in UTF-8, so the body is refused even though its braces and
        // quotes are well formed.
        QTest::newRow("not UTF-8, by hand")
            << 200 << QByteArray("{\"release_notes\": \"\xff\"}") << true << failed;
        // A newer version without a download address counts as a failed check, not as being up to
        // date.
        QTest::newRow("newer without installer, by hand")
            << 200 << feed("\"latest_version\": \"1.7.0\"") << true << failed;
        // A feed padded with blanks (still JSON) one byte beyond what a feed may hold.
        const qint64 limit = platform::http::limits::update_feed.max_bytes;
        // The blanks bring the body to exactly limit + 1 bytes: with a limit of 1000 and a feed of
        // 80 bytes, 921 blanks make 1001. The feed itself announces a newer version, so reading it
        // in spite of its size would show the question instead of the warning.
        QTest::newRow("newer beyond the size limit, by hand")
            << 200 << newer + QByteArray(limit + 1 - newer.size(), ' ') << true << failed;
        // The comparison ignores blanks and finds "1.7.0 " newer than 1.6.0, yet the text is
        // refused. The version also becomes part of the installer's file name, as in
        // Selvor_Setup_1.7.0.exe, so it has to meet a stricter rule than the comparison.
        QTest::newRow("newer with unsafe version text, by hand")
            << 200 << feed("\"latest_version\": \"1.7.0 \", \"download_url\": \"https://x.invalid/s.exe\"")
            << true << failed;
    }
    void feedOutcome() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, manual);
        QFETCH(QStringList, shown);
        Desk desk;
        desk.server.route(QStringLiteral("/version.json"), {status, "application/json", body});
        desk.check(manual);
        QStringList seen;
        for (const auto& box : desk.fixture.prompter->shown)
            seen << box.kind + QStringLiteral(": ") + box.title;
        QCOMPARE(seen, shown);
        // Proves that the request reached the server. Without this, the silent rows that expect no
        // box would also pass if no check had run at all.
        QCOMPARE(desk.server.last_header("User-Agent"), QByteArray("Selvor-Revevariz/1.6.0"));
        if (shown == QStringList{QStringLiteral("warning: Bağlantı Hatası")})
            QCOMPARE(
                desk.fixture.prompter->shown.first().text,
                QStringLiteral("Bağlantı kurulamadı veya MEB filtresine takıldı. İnterneti kontrol edin."));
    }

    // The notes are shown as plain text; the buttons depend on the mandatory flag, and only
    // "Evet, Güncelle" or OK (Escape included for a mandatory update) starts the download.
    void updateQuestion_data() {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<QString>("answer"); // a button's text, or "Escape"
        QTest::addColumn<bool>("downloads");
        QTest::newRow("yes") << false << "Evet, Güncelle" << true;
        QTest::newRow("later") << false << "Daha Sonra" << false;
        QTest::newRow("escape declines") << false << "Escape" << false;
        QTest::newRow("mandatory OK") << true << "OK" << true;
        // A mandatory question has a single button, and Qt lets Escape press the only button of a
        // message box.
        QTest::newRow("mandatory escape accepts") << true << "Escape" << true;
    }
    void updateQuestion() {
        QFETCH(bool, mandatory);
        QFETCH(QString, answer);
        QFETCH(bool, downloads);
        Desk desk;
        qsizetype buttons = 0;
        Qt::TextFormat format = Qt::AutoText;
        QString text;
        // Stands in for the user: the prompter calls it with the dialog instead of waiting for
        // input. The box is inspected here and its values are copied out, because the test looks
        // at them only after the question has closed.
        desk.fixture.prompter->on_dialog = [&](QDialog& dialog) {
            auto& box = static_cast<QMessageBox&>(dialog);
            format = box.textFormat();
            text = box.text();
            buttons = box.buttons().size();
            box.show();
            if (answer == u"Escape")
                QTest::keyClick(&box, Qt::Key_Escape);
            // OK is found by its standard button, since its text can depend on the language. For
            // "Escape" no button matches, so the key press above stays the only answer.
            for (QAbstractButton* button : box.buttons())
                if (button->text() == answer ||
                    (answer == u"OK" && box.standardButton(button) == QMessageBox::Ok))
                    button->click();
            // The same value is returned for each row, so accepting or declining can only be told
            // from the button that was pressed.
            return 0;
        };
        // The notes contain tags on purpose: they must come out as typed, not as bold text.
        desk.window.guncelleme_sor_ve_kur(QStringLiteral("1.7.0"),
                                          desk.server.url(QStringLiteral("/kurulum.exe")),
                                          QStringLiteral("<b>Hızlı</b> iade"), mandatory);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(text, QStringLiteral("Selvor Diveverov'nin yeni sürümü (1.7.0) bulundu.\n\n"
                                      "Güncelleme Notları:\n<b>Hızlı</b> iade"));
        QCOMPARE(buttons, mandatory ? 1 : 2);
        // Checked before the event loop runs again, so a started download is still registered with
        // the window. Only its start matters here; no answer was set up for /kurulum.exe.
        QCOMPARE(bool(desk.window.indirme_ajani), downloads);
        desk.wait_for_download();
    }

    void downloadStartsVerifiedInstallerAndClosesWithoutBackup_data() {
        QTest::addColumn<bool>("announce_length");
        QTest::newRow("announced size") << true;
        QTest::newRow("no size") << false;
    }
    void downloadStartsVerifiedInstallerAndClosesWithoutBackup() {
        QFETCH(bool, announce_length);
        Desk desk;
        // The verifier is set for the whole process, so the previous one is kept to be put back.
        const auto previous = platform::set_installer_verifier(std::make_shared<AcceptingVerifier>());
        test::LocalHttpServer::Answer installer{200, "application/octet-stream", QByteArray(50000, 'x')};
        installer.announce_length = announce_length;
        desk.server.route(QStringLiteral("/kurulum.exe"), installer);
        desk.window.show();
        desk.window.guncellemeyi_indir_ve_baslat(desk.server.url(QStringLiteral("/kurulum.exe")),
                                                 QStringLiteral("1.7.0"));
        // Fetched while the download is still running; the QPointer would become null if the
        // dialog were deleted.
        const QPointer<QProgressDialog> dialog = desk.window.progress_dialog;
        desk.wait_for_download();
        // Put back before the first comparison: a failing QCOMPARE leaves the function at once,
        // and the accepting verifier would then stay in force for the tests that follow.
        platform::set_installer_verifier(previous);

        QCOMPARE(desk.shell->started.size(), 1);
        // The shell records the program and its arguments as one text separated by blanks. The
        // first piece is the path and the rest are the arguments, which holds as long as the
        // temporary path contains no blank.
        const QString installer_path = desk.shell->started.first().section(u' ', 0, 0);
        QCOMPARE(QFileInfo(installer_path).fileName(), QStringLiteral("Selvor_Setup_1.7.0.exe"));
        QCOMPARE(desk.shell->started.first().section(u' ', 1),
                 QStringLiteral("/UPDATE /SUPPRESSMSGBOXES /FORCECLOSEAPPLICATIONS"));
        // After a successful start the file has to stay, because the installer runs from it while
        // the program closes.
        QCOMPARE(QFileInfo(installer_path).size(), 50000);
        QVERIFY(desk.window._guncelleme_kapanisi);
        // With a known size the dialog reached 100 and reset itself; without one it stays at 0.
        QCOMPARE(dialog->value(), announce_length ? -1 : 0);
        // Closed at once: no exit question, no backup.
        QVERIFY(!desk.window.isVisible());
        QCOMPARE(desk.fixture.prompter->shown.size(), 0);
        QVERIFY(!QFileInfo::exists(desk.fixture.db->backup_dir));
    }

    // Nothing downloaded runs unverified: the refusal is reported, the program runs on and the
    // download is gone.
    void refusedInstallerIsReportedAndRemoved() {
        // No verifier is set here, so the default one decides. The desk's shell would accept a
        // start, so an empty list of started programs shows that none was asked for.
        Desk desk;
        desk.server.route(QStringLiteral("/kurulum.exe"),
                          {200, "application/octet-stream", QByteArray(1000, 'x')});
        desk.window.guncellemeyi_indir_ve_baslat(desk.server.url(QStringLiteral("/kurulum.exe")),
                                                 QStringLiteral("1.7.0"));
        desk.wait_for_download();
        QCOMPARE(desk.fixture.prompter->titles(), QStringList{QStringLiteral("Kurulum Hatası")});
        QCOMPARE(
            desk.fixture.prompter->shown.first().text,
            QStringLiteral("Güncelleme başlatılamadı: Kurulum dosyasının imzası bu sistemde doğrulanamıyor; "
                           "dosya çalıştırılmadı."));
        QCOMPARE(desk.shell->started, QStringList{});
        QVERIFY(!desk.window._guncelleme_kapanisi);
        QCOMPARE(desk.downloads_left(), QStringList{});
    }

    void cancelledDownloadLeavesNothing() {
        Desk desk;
        test::LocalHttpServer::Answer installer{200, "application/octet-stream", QByteArray(100000, 'x')};
        // The server stops after 30000 of 100000 bytes. Progress can thus rise above 0 but not
        // reach 100, and the download can't end before the cancel button is pressed.
        installer.held_after = 30000;
        desk.server.route(QStringLiteral("/kurulum.exe"), installer);
        desk.window.guncellemeyi_indir_ve_baslat(desk.server.url(QStringLiteral("/kurulum.exe")),
                                                 QStringLiteral("1.7.0"));
        QPointer<QProgressDialog> dialog = desk.window.progress_dialog;
        QVERIFY(dialog && dialog->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(dialog->value() > 0, test::patience_ms);
        QCOMPARE_LT(dialog->value(), 100);
        dialog->findChild<QPushButton*>()->click();
        // Released only after the click; the other way round, the rest could arrive first and
        // complete the download.
        desk.server.release_held();
        desk.wait_for_download();
        QCOMPARE(desk.downloads_left(), QStringList{});
        QCOMPARE(desk.fixture.prompter->shown.size(), 0);
        QCOMPARE(desk.shell->started, QStringList{});
    }

    // The reason is the beginning of the expected text after the fixed first line, so further
    // details may follow it.
    void failedDownloadIsReported_data() {
        QTest::addColumn<QString>("address"); // "local:" + path on the local server
        QTest::addColumn<QString>("reason");
        QTest::newRow("server error") << "local:/yok.exe"
                                      << "HTTP hata durumu: 404";
        // Plain http is accepted for the local server but refused for another host, whether the
        // address is given directly or reached through a redirect.
        QTest::newRow("plain http elsewhere") << "http://guncelleme.selvor.invalid/k.exe"
                                              << "Güvenli olmayan adres reddedildi.";
        QTest::newRow("redirect to plain http elsewhere") << "local:/yonlendir"
                                                          << "Güvenli olmayan yönlendirme reddedildi.";
        QTest::newRow("redirect to a file") << "local:/dosyaya"
                                            << "Bağlantı hatası: ProtocolUnknownError";
        QTest::newRow("announced beyond the size limit")
            << "local:/yalanci.exe"
            << QStringLiteral("Yanıt boyut sınırını aştı (en çok %1 bayt).")
                   .arg(platform::http::limits::installer.max_bytes);
    }
    void failedDownloadIsReported() {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        Desk desk;
        test::LocalHttpServer::Answer redirect{302, "text/plain", ""};
        redirect.location = "http://guncelleme.selvor.invalid/k.exe";
        desk.server.route(QStringLiteral("/yonlendir"), redirect);
        redirect.location = "file:///etc/hostname";
        desk.server.route(QStringLiteral("/dosyaya"), redirect);
        test::LocalHttpServer::Answer lying{200, "application/octet-stream", "MZ"};
        // 3 << 30 is 3221225472 bytes, or 3 GiB, too much for a 32-bit int, hence the LL. Only two
        // bytes are really sent, so the announced size alone must cause the refusal; the installer
        // limit has to stay below this number for the row to hold.
        lying.announced = 3LL << 30;
        desk.server.route(QStringLiteral("/yalanci.exe"), lying);
        // Cuts off the six characters of "local:", so "local:/yok.exe" becomes the server's
        // address for /yok.exe. That path has no route, which gives the 404.
        if (address.startsWith(u"local:"))
            address = desk.server.url(address.mid(6));
        desk.window.guncellemeyi_indir_ve_baslat(address, QStringLiteral("1.7.0"));
        desk.wait_for_download();
        QCOMPARE(desk.fixture.prompter->titles(), QStringList{QStringLiteral("İndirme Hatası")});
        const QString text = desk.fixture.prompter->shown.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Güncelleme indirilirken bağlantı koptu:\n") + reason),
                 qPrintable(text));
        QVERIFY(!desk.window.progress_dialog->isVisible());
        QCOMPARE(desk.downloads_left(), QStringList{});
        QCOMPARE(desk.shell->started, QStringList{});
    }

    // A body growing beyond the limit without announcing its size: the download stops before
    // the piece that would cross it, fails, and leaves no file.
    void installerBeyondTheSizeLimitFails() {
        // Uses the worker without a window, because its limits can be passed in here: 10000 bytes
        // are enough to test the rule with a small body.
        test::LocalHttpServer server;
        test::LocalHttpServer::Answer endless{200, "application/octet-stream", QByteArray(200000, 'x')};
        // A chunked answer carries no total length, so the excess shows only while the pieces
        // arrive.
        endless.chunked = true;
        server.route(QStringLiteral("/kurulum.exe"), endless);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("Selvor_Setup_1.7.0.exe"));
        IndirmeAjan worker(server.url(QStringLiteral("/kurulum.exe")), target, nullptr,
                           platform::http::AnswerLimits{10000, test::patience});
        // Both spies are connected before start(), so no signal can be missed. The run must end in
        // exactly one failure and no completion.
        QSignalSpy failed(&worker, &IndirmeAjan::hata);
        QSignalSpy completed(&worker, &IndirmeAjan::tamamlandi);
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), test::patience_ms);
        QCOMPARE(completed.size(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("Yanıt boyut sınırını aştı (en çok 10000 bayt)."));
        QVERIFY(!QFileInfo::exists(target));
    }
};

// Supplies main() with the application object that the windows need. The .moc file has to be
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstUpdate)
#include "tst_update.moc"
