/*
 * Checks how the main window tells the user about results: status bar notices with a tone, screen
 * reader announcements, error boxes and toasts. A message shows in the status bar at once, while
 * its spoken form is queued and comes out when the event loop runs, so tests call processEvents()
 * before they look at it. Accessibility events and spoken lines are collected in two objects that
 * live as long as the program and are emptied before each test.
 */
#include "app/admin/admin_login_dialog.h"
#include "app/log/app_log.h"
#include "app/shell/accessibility_events.h"
#include "app/shell/toast_notifier.h"
#include "core/app_error.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "platform/screen_reader_announcer.h"
#include "recording_announcer.h"
#include "support/patience.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The accessibility events the window raises, in order.
struct EventRecord {
    QObject* object;
    QAccessible::Event type;
};
// The objects are kept only to be compared, never followed, since a window may be gone while its
// records are still here.
QList<EventRecord> recorded_events;

void record_event(QAccessibleEvent* event) {
    // Copies the two values because the event itself is valid only during this call.
    recorded_events << EventRecord{event->object(), event->type()};
}

// The same instance is handed to the platform layer and read by the tests, so what the window
// speaks ends up here.
const auto announcer = std::make_shared<test::RecordingAnnouncer>();

} // namespace

class TestFeedback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Both hooks hold for the whole process, so installing them once before the first test is
        // enough.
        set_accessibility_updater(record_event);
        platform::set_screen_reader_announcer(announcer);
    }
    void init() {
        // Without this, the lists would still hold what the previous test's window raised and
        // spoke.
        recorded_events.clear();
        announcer->announced.clear();
    }

    void notice_kinds_data();
    void notice_kinds();
    void pinned_notices_stay();
    void tone_that_fails_never_hides_the_message();
    void blank_result_changes_nothing();
    void announcement_is_delivered_from_the_event_loop();
    void results_are_spoken_data();
    void results_are_spoken();
    void handle_exception_logs_and_shows_data();
    void handle_exception_logs_and_shows();
    void toast_path();
    void toast_shows_and_announces();
};

void TestFeedback::notice_kinds_data() {
    QTest::addColumn<QString>("tur");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("hz");
    QTest::addColumn<int>("ms");
    QTest::newRow("success") << "basari"
                             << "green"
                             << "✅" << 1000 << 150;
    QTest::newRow("error") << "hata"
                           << "red"
                           << "⛔" << 300 << 400;
    // The kind is matched with its exact letter case. "Basari" is not "basari" and gets the look
    // and tone of an unknown kind.
    QTest::newRow("letter case differs") << "Basari"
                                         << "black"
                                         << "ℹ️" << 700 << 100;
    QTest::newRow("other kind") << "uyari"
                                << "black"
                                << "ℹ️" << 700 << 100;
}

void TestFeedback::notice_kinds() {
    QFETCH(QString, tur);
    QFETCH(QString, colour);
    QFETCH(QString, icon);
    QFETCH(int, hz);
    QFETCH(int, ms);
    test::WindowFixture f;
    AnaPencere& w = f.build();
    QString shown_at_tone;
    // Runs at the moment the tone is played. The bar still shows its ready text then, which proves
    // that the tone comes before the message.
    f.tones.recorder->on_play = [&] {
        shown_at_tone = w.statusBar()->currentMessage();
    };

    w.bildirim_goster(QStringLiteral("Kitap verildi"), tur);

    QCOMPARE(f.tones.recorder->played, (QList<QPair<int, int>>{{hz, ms}}));
    QCOMPARE(shown_at_tone, QStringLiteral("SELVOR Pelmar v1.6.0 Hazır"));
    const QString text = icon + QStringLiteral(" Kitap verildi");
    QCOMPARE(w.statusBar()->currentMessage(), text);
    QCOMPARE(w.statusBar()->styleSheet(),
             QStringLiteral("color: ") + colour + QStringLiteral("; font-weight: bold; font-size: 14px;"));
    QCOMPARE(w.statusBar()->accessibleName(), text);
    QCOMPARE(f.status_timeout(), 5000);
    // The stored default makes later notices vanish too.
    QCOMPARE(f.db->get_ayar(QStringLiteral("hizli_islem_bildirimi_sabit")).toString(), QStringLiteral("0"));

    // A plain result keeps the colour of the last notice and its own display time.
    w._islem_sonucunu_duyur(QStringLiteral("  Kaydedildi  "));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Kaydedildi"));
    QCOMPARE(f.status_timeout(), 8000);
    QVERIFY(w.statusBar()->styleSheet().startsWith(QStringLiteral("color: ") + colour));
}

void TestFeedback::pinned_notices_stay() {
    test::WindowFixture f;
    // A pinned notice gets a timeout of 0, which in a QStatusBar means that it stays until
    // something replaces it. The 5000 passed below is overridden. With an empty text the icon
    // stands alone, without a trailing space.
    f.db->set_ayar(QStringLiteral("hizli_islem_bildirimi_sabit"), QStringLiteral("1"));
    AnaPencere& w = f.build();
    w.bildirim_goster(QString(), QStringLiteral("hata"), 5000);
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("⛔"));
    QCOMPARE(f.status_timeout(), 0);

    // The setting is read again for each notice, so a change works on a window that is already
    // open. Only the exact text "1" pins; with a blank before it the notice goes after 5000 ms.
    f.db->set_ayar(QStringLiteral("hizli_islem_bildirimi_sabit"), QStringLiteral(" 1"));
    w.bildirim_goster(QStringLiteral("x"));
    QCOMPARE(f.status_timeout(), 5000);
}

void TestFeedback::tone_that_fails_never_hides_the_message() {
    test::WindowFixture f;
    AnaPencere& w = f.build();
    // Makes the tone fail. The failure is caught and logged as a single line, and the notice is
    // shown as usual with the icon of the default kind, success.
    f.tones.recorder->fail = true;
    core::OutputCapture output;
    w.bildirim_goster(QStringLiteral("İade alındı"));
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("✅ İade alındı"));
    QCOMPARE(output.logged(), QStringList{QStringLiteral("Sessiz hata yoksayildi: ses aygıtı yok")});
}

void TestFeedback::blank_result_changes_nothing() {
    test::WindowFixture f;
    AnaPencere& w = f.build();
    w._erisebilir_anons_label->setAccessibleName(QStringLiteral("önceki"));
    w._islem_sonucunu_duyur(QStringLiteral(" \t "));
    // Announcements are queued, so without this the label would keep its old name even if one had
    // wrongly been made.
    QCoreApplication::processEvents();
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("SELVOR Pelmar v1.6.0 Hazır"));
    QCOMPARE(w._erisebilir_anons_label->accessibleName(), QStringLiteral("önceki"));
}

void TestFeedback::announcement_is_delivered_from_the_event_loop() {
    test::WindowFixture f;
    AnaPencere& w = f.build();
    QLabel* live = w._erisebilir_anons_label;
    QStatusBar* bar = w.statusBar();
    live->setText(QStringLiteral("önceki"));
    // Drops what building the window and setting the text may have raised, so the list holds only
    // events of the two announcements.
    recorded_events.clear();

    w._ekran_okuyucu_anonsu_yap(QStringLiteral("Birinci"));
    w._ekran_okuyucu_anonsu_yap(QStringLiteral("İkinci"));
    // The label is emptied as soon as an announcement is asked for and filled when it is
    // delivered, so the text changes even if the same words come twice.
    QCOMPARE(live->text(), QString());
    QCOMPARE(live->accessibleName(), QString());
    QCOMPARE(live->accessibleDescription(), QStringLiteral("Ekran okuyucu canlı bildirim alanı"));
    QVERIFY(recorded_events.isEmpty());

    QCoreApplication::processEvents();
    QCOMPARE(live->text(), QStringLiteral("İkinci"));
    QCOMPARE(live->accessibleName(), QStringLiteral("İkinci"));
    QCOMPARE(live->accessibleDescription(), QStringLiteral("İkinci"));
    QCOMPARE(bar->accessibleName(), QStringLiteral("İkinci"));
    QCOMPARE(bar->accessibleDescription(), QStringLiteral("İkinci"));

    // Each delivery raises NameChanged and Alert on the label, then on the status bar.
    QList<QPair<QObject*, QAccessible::Event>> events;
    for (const EventRecord& e : recorded_events)
        events << qMakePair(e.object, e.type);
    const QList<QPair<QObject*, QAccessible::Event>> one_delivery{{live, QAccessible::NameChanged},
                                                                  {live, QAccessible::Alert},
                                                                  {bar, QAccessible::NameChanged},
                                                                  {bar, QAccessible::Alert}};
    // Two announcements made before the loop runs are not merged: each has its own delivery of 4
    // events, 8 in all, although the second text is the one that remains.
    QCOMPARE(events, one_delivery + one_delivery);
}

void TestFeedback::results_are_spoken_data() {
    // The column how picks the call to make. A notice is spoken together with its icon, a plain
    // result trimmed, and a blank one not at all.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("spoken");
    QTest::newRow("success notice") << "notice"
                                    << "Kitap verildi" << QStringList{"✅ Kitap verildi"};
    QTest::newRow("error notice") << "error notice"
                                  << "Öğrenci bulunamadı" << QStringList{"⛔ Öğrenci bulunamadı"};
    QTest::newRow("result with blanks") << "result"
                                        << "  Kaydedildi  " << QStringList{"Kaydedildi"};
    QTest::newRow("blank result") << "result"
                                  << " \t " << QStringList{};
    QTest::newRow("toast") << "toast"
                           << "Sezon sıfırlandı" << QStringList{"Sezon sıfırlandı"};
    QTest::newRow("screen reader only") << "reader"
                                        << "Liste yenilendi" << QStringList{"Liste yenilendi"};
    // The password typed at the login is never handed on.
    QTest::newRow("administrator login") << "login"
                                         << "abcd" << QStringList{};
}

void TestFeedback::results_are_spoken() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QStringList, spoken);
    test::WindowFixture f;
    AnaPencere& w = f.build();
    // Only the login row opens a dialog. It is filled in and confirmed here without being shown,
    // and the cast to a reference throws if some other dialog comes.
    f.prompter->on_dialog = [&](QDialog& dialog) {
        auto& login = dynamic_cast<AdminLoginDialog&>(dialog);
        login.txt_sifre->setText(text);
        login.kontrol_et();
        return login.result();
    };

    if (how == "notice")
        w.bildirim_goster(text);
    else if (how == "error notice")
        w.bildirim_goster(text, QStringLiteral("hata"));
    else if (how == "result")
        w._islem_sonucunu_duyur(text);
    else if (how == "toast")
        w.show_toast_notification(text);
    else if (how == "reader")
        w._ekran_okuyucu_anonsu_yap(text);
    else
        w.toggle_admin_mode();
    // Nothing is spoken inside the call itself; the lines come out when the loop runs below.
    QVERIFY(announcer->announced.isEmpty());
    // Proves that the login went through, so the empty list expected for this row does not come
    // from a refused password.
    if (how == "login")
        QCOMPARE(w.yetki_seviyesi, QStringLiteral("ADMIN"));

    QCoreApplication::processEvents();
    QList<QPair<QWidget*, QString>> expected;
    for (const QString& line : spoken)
        expected << qMakePair(static_cast<QWidget*>(w.statusBar()), line);
    // Each line is spoken for the status bar, whichever call made it. Comparing the whole list
    // also catches a line spoken twice.
    QCOMPARE(announcer->announced, expected);
}

void TestFeedback::handle_exception_logs_and_shows_data() {
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("logged");
    // With no extra text the log gets the message the user sees. A given extra takes its place in
    // the log only: the box shows the user message in both rows.
    QTest::newRow("user message logged") << ""
                                         << "Ödünç verilemedi.";
    QTest::newRow("extra message logged") << "checkout çöktü"
                                          << "checkout çöktü";
}

void TestFeedback::handle_exception_logs_and_shows() {
    QFETCH(QString, extra);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("orvane_app.log"));
    app_log::setup(log);
    test::WindowFixture f;
    AnaPencere& w = f.build();

    w._handle_exception(QStringLiteral("Sistem Hatası"), QStringLiteral("Ödünç verilemedi."),
                        core::AppError(QStringLiteral("disk dolu")), extra);
    // Closes the log before it is read, so the whole record is in the file.
    app_log::shutdown();

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("[ERROR] orvane_app: ") + logged +
                           QStringLiteral("\ncore::AppError: disk dolu\n")),
             qPrintable(text));
    QCOMPARE(f.prompter->shown.size(), 1);
    QCOMPARE(f.prompter->shown.first().kind, QStringLiteral("critical"));
    QCOMPARE(f.prompter->shown.first().title, QStringLiteral("Sistem Hatası"));
    QCOMPARE(f.prompter->shown.first().text, QStringLiteral("Ödünç verilemedi."));
}

void TestFeedback::toast_path() {
    // The toast keeps 20 pixels from the right and bottom edges. x = 1920 - 300 - 20 = 1600. It
    // starts just below the area at y = 1040 and slides up to 1040 - 60 - 20 = 960.
    const auto path = ToastNotifier::path_for(QSize(1920, 1040), QSize(300, 60));
    QCOMPARE(path.start, QPoint(1600, 1040));
    QCOMPARE(path.rest, QPoint(1600, 960));
}

void TestFeedback::toast_shows_and_announces() {
    test::WindowFixture f;
    AnaPencere& w = f.build();
    w.show_toast_notification(QStringLiteral("Sezon sıfırlandı"));

    // A QPointer turns null when its object is deleted, which the last check needs, as the toast
    // deletes itself after hiding.
    QPointer<ToastNotifier> toast = w.toast;
    QVERIFY(toast);
    QVERIFY(toast->isVisible());
    // The toast is a window of its own and not a child of the main window, so nothing but its own
    // hiding removes it here.
    QVERIFY(!toast->parentWidget());
    QVERIFY(toast->windowFlags() & Qt::ToolTip);
    QCOMPARE(toast->duration_ms, 5000);
    QVERIFY(toast->timer->isActive());
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("Sezon sıfırlandı"));
    QCOMPARE(f.status_timeout(), 8000);

    toast->hide_toast();
    QVERIFY(!toast->timer->isActive());
    // Hiding slides it down by its height plus the 20 pixel margin, just out of the area: for a
    // height of 60 that is 80, from 960 back to 1040.
    QCOMPARE(toast->animation->endValue().toPoint().y() - toast->animation->startValue().toPoint().y(),
             toast->height() + 20);
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), test::patience_ms);
}

QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
