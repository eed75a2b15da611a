// The settings dialog (loading, checks, saving, moving loans), opening it from the window, the
// help viewer and the database maintenance command.
#include "app/settings/ayar_dialog.h"
#include "app/settings/yardim_dialog.h"
#include "close_on_busy_dialog.h"
#include "core/clock.h"
#include "platform/data_folders.h"
#include "recording_announcer.h"
#include "support/circulation_rows.h"
#include "support/local_http_server.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "support/scoped_variable.h"
#include "support/student_rows.h"
#include "window_fixture.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using test::WindowFixture;

namespace {

// Reads the settings table with plain SQL instead of the manager's own getter, so a test sees the
// exact text that was saved. A missing row answers "<yok>", which keeps "never written" apart from
// "written as empty".
QString stored(DatabaseManager& db, const QString& key) {
    const QStringList rows =
        test::query(db, QStringLiteral("SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = ?"), {key});
    return rows.isEmpty() ? QStringLiteral("<yok>") : rows.first();
}

// Answers the settings dialog by making 11.03.2026 a closed day and saving.
int close_11_march(QDialog& d) {
    // Casting to a reference throws std::bad_cast when some other dialog opens, so this handler
    // cannot answer the wrong one unnoticed.
    auto& dialog = dynamic_cast<AyarDialog&>(d);
    dialog.ceza_tatiller_giris->setText(QStringLiteral("11.03.2026"));
    dialog.on_accept();
    return dialog.result();
}

void write_file(const QString& path, const QByteArray& bytes) {
    // The file is closed, and its bytes flushed, when `file` goes out of scope, so a caller can
    // read it straight after the call. A failed QVERIFY leaves only this helper: the test is
    // marked failed, but its body goes on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One notch of the wheel turned down over the middle of `field`; answers whether the field kept
// the event (one it leaves goes on to the scrolling form around it).
bool turn_wheel_down(QWidget* field) {
    const QPointF at = QRectF(field->rect()).center();
    // Qt counts wheel angles in eighths of a degree: 120 / 8 = 15 degrees, one notch of a usual
    // mouse, and the minus sign turns it down.
    QWheelEvent notch(at, field->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so the accepted flag can be read on the next
    // line without running the event loop.
    QApplication::sendEvent(field, &notch);
    return notch.isAccepted();
}

} // namespace

// Qt Test runs the private slots in the order declared; a slot ending in _data fills the table of
// rows for the slot it is named after. Apart from the help viewer test, each test builds its own
// WindowFixture, and a table-driven one does so for every row, so no setting or loan carries over
// to the next.
class TestSettingsDesk : public QObject {
    Q_OBJECT
private slots:
    void save_stores_each_field_as_text_data();
    void save_stores_each_field_as_text();
    void refused_checks_write_nothing_data();
    void refused_checks_write_nothing();
    void unreadable_value_keeps_the_other_settings();
    void connection_test_runs_off_the_window_and_reports();
    void closing_during_a_connection_test_stops_it();
    void save_moves_open_loans_off_closed_days_and_reports();
    void wheel_changes_only_the_focused_field_data();
    void wheel_changes_only_the_focused_field();
    void opens_on_its_first_field_and_every_tab_stop_is_named();
    void screen_readers_hear_the_chosen_scenario();
    void save_refreshes_the_home_page_and_the_due_date_lists();
    void settings_open_only_in_administrator_mode();
    void help_viewer_shows_the_resource_text_data();
    void help_viewer_shows_the_resource_text();
    void maintenance_asks_compacts_and_reports();
    void maintenance_with_unwritable_backup_folder_changes_nothing();
    void closing_during_maintenance_waits_for_it();
};

void TestSettingsDesk::save_stores_each_field_as_text_data() {
    // A row holds an edit to make in the dialog, the key it should end up under and the exact text
    // expected there. QFETCH must name the same type as the column, or the fetch fails at run
    // time.
    QTest::addColumn<std::function<void(AyarDialog&)>>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    using Edit = std::function<void(AyarDialog&)>;
    // The expected text has a plain I: upper-casing by Turkish rules would give "KİTAP" and fail
    // this row.
    QTest::newRow("prefix trimmed and upper-cased")
        << Edit([](AyarDialog& d) { d.demirbas_prefix_giris->setText(QStringLiteral("  kitap ")); })
        << QStringLiteral("demirbas_on_eki") << QStringLiteral("KITAP");
    QTest::newRow("fine with a half") << Edit([](AyarDialog& d) { d.ceza_gunluk_bedel_giris->setValue(2.5); })
                                      << QStringLiteral("ceza_gunluk_bedel") << QStringLiteral("2.5");
    // Stored as "1.0" and not "1", so a whole fee has the same decimal form as the 2.5 above.
    QTest::newRow("whole fine keeps its point")
        << Edit([](AyarDialog& d) { d.ceza_gunluk_bedel_giris->setValue(1); })
        << QStringLiteral("ceza_gunluk_bedel") << QStringLiteral("1.0");
    // A value past the limit is not refused with a message: 500 is cut to 90 and the save goes
    // through.
    QTest::newRow("loan days clamped") << Edit([](AyarDialog& d) { d.odunc_gunu_giris->setValue(500); })
                                       << QStringLiteral("odunc_gun_sayisi") << QStringLiteral("90");
    QTest::newRow("ticked box") << Edit([](AyarDialog& d) { d.ceza_master_switch->setChecked(true); })
                                << QStringLiteral("ceza_master_switch") << QStringLiteral("1");
    // The choice is stored by its text, not by its position. The row depends on "Ambargo" being
    // the fourth entry, so reordering the box means changing the index here and in
    // screen_readers_hear_the_chosen_scenario.
    QTest::newRow("scenario") << Edit([](AyarDialog& d) { d.ceza_senaryo_giris->setCurrentIndex(3); })
                              << QStringLiteral("ceza_senaryo") << QStringLiteral("Ambargo");
    QTest::newRow("closed days trimmed")
        << Edit([](AyarDialog& d) { d.ceza_tatiller_giris->setText(QStringLiteral(" 18.03.2026 ")); })
        << QStringLiteral("ceza_tatiller") << QStringLiteral("18.03.2026");
    // Only the outer spaces go; the ampersand inside must be stored as typed, without any URL or
    // HTML escaping.
    QTest::newRow("key trimmed") << Edit([](AyarDialog& d) {
        d.api_key_giris->setText(QStringLiteral(" a&b "));
    }) << QStringLiteral("google_books_api_key")
                                 << QStringLiteral("a&b");
}

void TestSettingsDesk::save_stores_each_field_as_text() {
    QFETCH(std::function<void(AyarDialog&)>, edit);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    WindowFixture f;
    AyarDialog dialog(*f.db);
    // The constructor has already loaded the stored values, so the edit must come after it and
    // before on_accept. Calling on_accept directly runs the save without showing the dialog.
    edit(dialog);
    dialog.on_accept();
    // Checked before the stored text, so that a refused save shows up as such and not as a
    // puzzling old value.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(stored(*f.db, key), expected);
}

void TestSettingsDesk::refused_checks_write_nothing_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<int>("silver");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString bad_days = QStringLiteral(
        "Kapalı günleri GG.AA.YYYY biçiminde girin. Tarih aralıklarında iki tarihi kısa çizgiyle ayırın.");
    // Both the prefix and the closed day are bad here, yet only the prefix message is expected:
    // this row fixes the order of the checks.
    QTest::newRow("blank prefix before a bad day")
        << QStringLiteral("   ") << QStringLiteral("31.02.2026") << 10 << QStringLiteral("Hata")
        << QStringLiteral("Demirbaş Ön Eki boş bırakılamaz.");
    // 31 February fits the GG.AA.YYYY pattern but is no real date, so matching the pattern alone
    // is not enough to pass.
    QTest::newRow("day that does not exist") << QStringLiteral("SLV") << QStringLiteral("31.02.2026") << 10
                                             << QStringLiteral("Geçersiz Kapalı Gün") << bad_days;
    // The test sets silver alone, so this row leans on the bronze threshold the dialog loads: with
    // silver at 3 the two no longer rise strictly. An empty closed-day list passes its own check,
    // otherwise the other message would come first.
    QTest::newRow("equal badges") << QStringLiteral("SLV") << QString() << 3
                                  << QStringLiteral("Geçersiz Oyunlaştırma Ayarı")
                                  << QStringLiteral(
                                         "Rozet eşikleri küçükten büyüğe ve birbirinden farklı olmalıdır.");
}

void TestSettingsDesk::refused_checks_write_nothing() {
    QFETCH(QString, prefix);
    QFETCH(QString, holidays);
    QFETCH(int, silver);
    QFETCH(QString, title);
    QFETCH(QString, text);
    WindowFixture f;
    AyarDialog dialog(*f.db);
    // A valid change made in every row as a witness: if a refused save wrote anything before
    // stopping, 40 could turn up in the table in place of the 15 checked at the end.
    dialog.odunc_gunu_giris->setValue(40);
    dialog.demirbas_prefix_giris->setText(prefix);
    dialog.ceza_tatiller_giris->setText(holidays);
    dialog.gumus_rozet_esigi->setValue(silver);
    dialog.on_accept();
    // Exactly one box, so the first failed check ends the save and later ones are not reported on
    // top of it.
    QCOMPARE(f.prompter->shown.size(), 1);
    QCOMPARE(f.prompter->shown.last().title, title);
    QCOMPARE(f.prompter->shown.last().text, text);
    QVERIFY(!dialog.rescheduled_loan_count);
    QCOMPARE(stored(*f.db, QStringLiteral("odunc_gun_sayisi")), QStringLiteral("15"));
}

void TestSettingsDesk::unreadable_value_keeps_the_other_settings() {
    WindowFixture f;
    // The text starts with a number, but it must count as unreadable as a whole: the field shows
    // the default 15 and not 12. In the same way "bir" below falls back to 1.0.
    f.db->set_ayar(QStringLiteral("odunc_gun_sayisi"), QStringLiteral("12 gün"));
    f.db->set_ayar(QStringLiteral("uzatma_limiti"), QStringLiteral("3"));
    f.db->set_ayar(QStringLiteral("demirbas_on_eki"), QStringLiteral("ABC"));
    f.db->set_ayar(QStringLiteral("ceza_gunluk_bedel"), QStringLiteral("bir"));
    // The school name is given only under cloud_okul_adi. The dialog must still show it, and
    // saving must write it under okul_adi, which the last line checks.
    f.db->set_ayar(QStringLiteral("cloud_okul_adi"), QStringLiteral("Selvor Lisesi"));
    AyarDialog dialog(*f.db);
    QCOMPARE(dialog.odunc_gunu_giris->value(), 15);
    QCOMPARE(dialog.uzatma_limiti_giris->value(), 3);
    QCOMPARE(dialog.demirbas_prefix_giris->text(), QStringLiteral("ABC"));
    QCOMPARE(dialog.ceza_gunluk_bedel_giris->value(), 1.0);
    QCOMPARE(dialog.okul_adi_giris->text(), QStringLiteral("Selvor Lisesi"));
    // Two unreadable settings give one box, not one each; its text ends with both keys.
    QCOMPARE(f.prompter->shown.size(), 1);
    QVERIFY(f.prompter->shown.first().text.endsWith(QStringLiteral("odunc_gun_sayisi, ceza_gunluk_bedel")));
    // Saving after a partly failed load must keep the values that could be read, so the renewal
    // limit stays 3 instead of falling back to a default.
    dialog.on_accept();
    QCOMPARE(stored(*f.db, QStringLiteral("uzatma_limiti")), QStringLiteral("3"));
    QCOMPARE(stored(*f.db, QStringLiteral("okul_adi")), QStringLiteral("Selvor Lisesi"));
}

void TestSettingsDesk::connection_test_runs_off_the_window_and_reports() {
    WindowFixture f;
    test::LocalHttpServer server;
    // One service succeeds and the other is refused, so the report must judge each by its own
    // answer: 200 becomes "Başarılı" and 403 becomes "Başarısız (HTTP 403)".
    server.route(QStringLiteral("/api/books"), {200, "application/json", R"({"ISBN:9780140328721":{}})"});
    server.route(QStringLiteral("/books/v1/volumes"),
                 {403, "application/json", R"({"error":{"code":403}})", 200});
    // Both hosts point to the local server before the test is started, so neither request goes out
    // to the real services.
    f.db->set_ayar(QStringLiteral("open_library_host"), server.url(QString()));
    f.db->set_ayar(QStringLiteral("google_books_host"), server.url(QString()));
    f.db->set_ayar(QStringLiteral("google_books_api_key"), QStringLiteral("KAYITLI"));
    AyarDialog dialog(*f.db);
    // The key typed but not saved is the one to be tried. The saved "KAYITLI" differs from it, so
    // the request shows which of the two was used.
    dialog.api_key_giris->setText(QStringLiteral(" YENI "));
    dialog.api_test_buton->click();
    // The dialog waits without blocking: the button stands disabled and a second click is ignored.
    QVERIFY(!dialog.api_test_buton->isEnabled());
    // click() does nothing on a disabled button, so the method is called directly to reach its own
    // guard. A second run would show a second result box, and the exact list of titles below would
    // not match.
    dialog.test_api_connection();
    // The wait runs the event loop, which the replies need in order to reach the dialog.
    QTRY_COMPARE_WITH_TIMEOUT(f.prompter->titles(), QStringList{QStringLiteral("API Test Sonucu")},
                              test::patience_ms);
    QCOMPARE(f.prompter->shown.first().text,
             QStringLiteral("OpenLibrary: Başarılı\nGoogle Books: Başarısız (HTTP 403)"));
    QVERIFY(dialog.api_test_buton->isEnabled());
    // The last request is the one to Google Books, so OpenLibrary is asked first. The key goes out
    // trimmed, while the field keeps its spaces and the table its old key, as the next two lines
    // check.
    QVERIFY(server.requests().last().endsWith(QStringLiteral("key=YENI")));
    QCOMPARE(dialog.api_key_giris->text(), QStringLiteral(" YENI "));
    QCOMPARE(stored(*f.db, QStringLiteral("google_books_api_key")), QStringLiteral("KAYITLI"));
}

void TestSettingsDesk::closing_during_a_connection_test_stops_it() {
    WindowFixture f;
    test::LocalHttpServer server;
    server.route(QStringLiteral("/api/books"), test::LocalHttpServer::silence());
    f.db->set_ayar(QStringLiteral("open_library_host"), server.url(QString()));
    {
        // The inner scope destroys the dialog while its request is still open. Waiting until the
        // server has seen the request matters: without it the dialog could go away before the
        // connection test had really begun.
        AyarDialog dialog(*f.db);
        dialog.api_test_buton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), test::patience_ms);
    }
    // Gives anything still queued from the stopped test a chance to run; a late result would
    // appear as a box here.
    QCoreApplication::processEvents();
    QVERIFY(f.prompter->shown.isEmpty());
}

void TestSettingsDesk::save_moves_open_loans_off_closed_days_and_reports() {
    WindowFixture f;
    AnaPencere& w = f.build();
    // Without this level ac_ayarlar opens no dialog, and nothing below would be moved.
    w.yetki_seviyesi = role::ADMIN;
    test::insert(*f.db,
                 test::StudentRow{1, QStringLiteral("Ali"), QStringLiteral("Can"), QStringLiteral("5A")});
    test::insert(*f.db, test::CopyRow{QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("Kitap")});
    test::insert(*f.db, test::CopyRow{QStringLiteral("K2"), QStringLiteral("2"), QStringLiteral("Kitap")});
    // A Saturday, and a Wednesday that becomes a closed day.
    test::insert(*f.db, test::LoanRow{1, QStringLiteral("K1"), 1, QStringLiteral("2026-03-01"),
                                      QStringLiteral("2026-03-07")});
    test::insert(*f.db, test::LoanRow{2, QStringLiteral("K2"), 1, QStringLiteral("2026-03-01"),
                                      QStringLiteral("2026-03-11")});
    // The handler stays in place for both calls of ac_ayarlar, so the second save enters the same
    // closed day again.
    f.prompter->on_dialog = close_11_march;
    w.ac_ayarlar();
    // Saturday 7 March moves past Sunday to Monday the 9th; Wednesday the 11th, now closed, moves
    // to Thursday the 12th. Weekends therefore count as closed although the list names only the
    // 11th.
    QCOMPARE(
        test::query(*f.db, QStringLiteral("SELECT son_teslim_tarihi FROM Odunc_Islemleri ORDER BY islem_id")),
        (QStringList{QStringLiteral("2026-03-09"), QStringLiteral("2026-03-12")}));
    QCOMPARE(f.prompter->shown.last().title, QStringLiteral("Ayarlar"));
    QCOMPARE(f.prompter->shown.last().text,
             QStringLiteral(
                 "Ayarlar kaydedildi. 2 aktif ödüncün son teslim tarihi bir sonraki açık güne taşındı."));
    // Saving again moves nothing more.
    w.ac_ayarlar();
    // The 9th and the 12th are both open days, so there is nothing left to move and the other
    // wording is used in place of a count of 0.
    QCOMPARE(f.prompter->shown.last().text,
             QStringLiteral("Ayarlar kaydedildi. Aktif ödünçlerde tarih değişikliği gerekmedi."));
}

void TestSettingsDesk::wheel_changes_only_the_focused_field_data() {
    // The column holds a function and not a widget, because the dialog does not exist yet when the
    // rows are made. The property name lets one test body read both spin boxes and the choice box.
    QTest::addColumn<std::function<QWidget*(AyarDialog&)>>("field");
    QTest::addColumn<QByteArray>("property");
    using Field = std::function<QWidget*(AyarDialog&)>;
    QTest::newRow("badge threshold") << Field([](AyarDialog& d) { return d.bronz_rozet_esigi; })
                                     << QByteArray("value");
    QTest::newRow("daily fee") << Field([](AyarDialog& d) { return d.ceza_gunluk_bedel_giris; })
                               << QByteArray("value");
    QTest::newRow("fine scenario") << Field([](AyarDialog& d) { return d.ceza_senaryo_giris; })
                                   << QByteArray("currentIndex");
}

void TestSettingsDesk::wheel_changes_only_the_focused_field() {
    QFETCH(std::function<QWidget*(AyarDialog&)>, field);
    QFETCH(QByteArray, property);
    WindowFixture f;
    AyarDialog dialog(*f.db);
    dialog.show();
    // Keyboard focus is given only inside an active window; without this wait the hasFocus checks
    // could fail by chance.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget* target = field(dialog);
    // Focus is parked on another field first, so that the target surely does not have it when the
    // wheel turns.
    dialog.okul_adi_giris->setFocus();
    QTRY_VERIFY(dialog.okul_adi_giris->hasFocus());
    const QVariant before = target->property(property.constData());

    // Scrolling the form over the field: the value stays, the wheel goes on to the form.
    QVERIFY(!turn_wheel_down(target));
    QCOMPARE(target->property(property.constData()), before);
    // The wheel must not take the focus either: if it did, the next notch of the same scroll would
    // change the value.
    QVERIFY(!target->hasFocus());

    // Once the librarian has picked the field, the wheel changes it.
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    turn_wheel_down(target);
    // Only a change is asked for, since a notch down lowers a spin box but moves a choice box on
    // to its next entry. The loaded value must therefore not sit at that end of its range.
    QVERIFY(target->property(property.constData()) != before);
}

// A screen reader names each Tab stop as the keyboard reaches it: an unnamed one (the form's scroll
// area) is heard as nothing, and a dialog opening on "Kaydet" invites a stray Enter.
void TestSettingsDesk::opens_on_its_first_field_and_every_tab_stop_is_named() {
    WindowFixture f;
    AyarDialog dialog(*f.db);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.odunc_gunu_giris));
    QStringList unnamed;
    // The focus chain is a ring through the dialog's widgets that comes back to the dialog itself,
    // which ends the loop. It also holds labels, hidden parts and disabled fields, so whatever Tab
    // would pass over is filtered out first.
    for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain()) {
        // A spin box's own text field is part of the spin box, which is named.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&dialog) || !w->isEnabled() ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(w);
        // A widget with no accessible interface at all counts as unnamed too. Class names are
        // collected, and not just a count, so the failure message says where to look.
        if (!item || item->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QString::fromLatin1(w->metaObject()->className());
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
}

// Orca reads a choice box's value from its text: the text is the choice, whatever the label.
void TestSettingsDesk::screen_readers_hear_the_chosen_scenario() {
    WindowFixture f;
    f.db->set_ayar(QStringLiteral("ceza_senaryo"), QStringLiteral("Hibrit"));
    AyarDialog dialog(*f.db);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(dialog.ceza_senaryo_giris);
    // Stops here if the box offers no text interface, since the lines below use it without asking
    // again.
    QVERIFY(box && box->textInterface());
    QCOMPARE(box->role(), QAccessible::ComboBox);
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Ceza Senaryosu Seçimi"));
    // The whole text is asked for in two ways, with -1 as the end here and with the character
    // count further down; both must give the choice.
    QCOMPARE(box->textInterface()->text(0, -1), QStringLiteral("Hibrit"));
    // Recording begins after the dialog has loaded, so whatever is heard from here on comes from
    // the two changes below.
    const test::ScopedAnnouncer announcer;
    dialog.ceza_senaryo_giris->setCurrentIndex(3);
    QCOMPARE(box->textInterface()->text(0, box->textInterface()->characterCount()),
             QStringLiteral("Ambargo"));
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("Ambargo"));
    QVERIFY(announcer.recorder->texts().isEmpty()); // changed by the program, not by the keys
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.ceza_senaryo_giris->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.ceza_senaryo_giris->hasFocus(), test::patience_ms);
    // Up from index 3, "Ambargo", lands on the entry above it, "Hibrit". The list must hold that
    // text once: a key press is announced, and not twice.
    QTest::keyClick(dialog.ceza_senaryo_giris, Qt::Key_Up);
    QCOMPARE(announcer.recorder->texts(), QStringList{QStringLiteral("Hibrit")});
}

void TestSettingsDesk::save_refreshes_the_home_page_and_the_due_date_lists() {
    // Thursday 12 March 2026: the loan due yesterday is late until yesterday becomes a closed day.
    core::ScopedClock clock(std::make_shared<core::FixedClock>(QDateTime(QDate(2026, 3, 12), QTime(10, 0))));
    WindowFixture f;
    // Fines have to be switched on, or there would be no pending fine for the balance label to
    // show.
    f.db->set_ayar(QStringLiteral("ceza_master_switch"), QStringLiteral("1"));
    test::add_student(*f.db, {.ogrenci_id = 1, .okul_no = QStringLiteral("15")});
    test::insert(*f.db, test::CopyRow{QStringLiteral("K1"), QStringLiteral("1"), QStringLiteral("Kitap")});
    test::insert(*f.db, test::LoanRow{1, QStringLiteral("K1"), 1, QStringLiteral("2026-03-01"),
                                      QStringLiteral("2026-03-11")});
    AnaPencere& w = f.build();
    w.yetki_seviyesi = role::ADMIN;
    // These steps fill the student's loan list and the overdue report before the save. Both must
    // later change without either command being given again.
    w.ogr_bul_no_giris->setText(QStringLiteral("15"));
    w.islem_ogrenci_bul();
    w.islem_gecikenleri_goster();
    QCOMPARE(w.lbl_dash_geciken->text(), QStringLiteral("1"));
    QCOMPARE(w.lbl_dash_kasa->textFormat(), Qt::RichText); // a pending fine beside the balance
    QCOMPARE(w.ogr_aktif_odunc_tablo->item(0, 2)->text(), QStringLiteral("2026-03-11"));
    QCOMPARE(w.rapor_tablo->rowCount(), 1);

    f.prompter->on_dialog = close_11_march;
    w.ac_ayarlar();
    // With no page shown again, the home page and both lists already show the moved day.
    QCOMPARE(f.prompter->shown.last().title, QStringLiteral("Ayarlar"));
    // With the 11th closed the loan is due on the 12th, which is today: due today is not late. So
    // the count falls from 1 to 0, the pending fine leaves the balance and the report loses its
    // row.
    QCOMPARE(w.lbl_dash_geciken->text(), QStringLiteral("0"));
    QCOMPARE(w.lbl_dash_kasa->text(), QStringLiteral("0.0"));
    QCOMPARE(w.ogr_aktif_odunc_tablo->item(0, 2)->text(), QStringLiteral("2026-03-12"));
    QCOMPARE(w.rapor_tablo->rowCount(), 0);
}

void TestSettingsDesk::settings_open_only_in_administrator_mode() {
    WindowFixture f;
    AnaPencere& w = f.build();
    // The window starts below administrator level, so this first call must show nothing. The exact
    // title list at the end also proves that the second call opened just one dialog.
    w.ac_ayarlar();
    QVERIFY(f.prompter->shown.isEmpty());
    w.yetki_seviyesi = role::ADMIN;
    w.ac_ayarlar();
    QCOMPARE(f.prompter->titles(), QStringList{QStringLiteral("Program Ayarları")});
}

void TestSettingsDesk::help_viewer_shows_the_resource_text_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("prefix_only");
    QTest::newRow("text with CR LF") << QByteArray("Kılavuz\r\nİkinci satır")
                                     << QStringLiteral("Kılavuz\nİkinci satır") << false;
    QTest::newRow("empty file") << QByteArray() << QString() << false;
    // The bytes FF and FE cannot occur in UTF-8. The viewer must report an error instead of
    // showing "ab" with replacement signs, and only the start of the message is compared because
    // its tail holds the error's details.
    QTest::newRow("not UTF-8") << QByteArray("ab\xff\xfe") << QStringLiteral("Hata oluştu: ") << true;
}

void TestSettingsDesk::help_viewer_shows_the_resource_text() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, prefix_only);
    QTemporaryDir resources;
    // Has to be set before the dialog is made, because the dialog already holds its text when the
    // constructor returns.
    test::ScopedVariable folder(platform::resources_env_variable, resources.path());
    write_file(resources.filePath(YardimDialog::FILE_NAME), bytes);
    YardimDialog dialog;
    const QString text = dialog.text_area->toPlainText();
    if (prefix_only)
        QVERIFY2(text.startsWith(shown) && !text.contains(QStringLiteral("ab")), qPrintable(text));
    else
        QCOMPARE(text, shown);
    QVERIFY(dialog.text_area->isReadOnly());
}

void TestSettingsDesk::maintenance_asks_compacts_and_reports() {
    WindowFixture f;
    AnaPencere& w = f.build();
    const QDir backups(f.db->backup_dir);
    // Lists the folder anew on each call, so one lambda serves for the state before and after.
    const auto vacuum_copies = [&] {
        return backups.entryList({QStringLiteral("VACUUM_*.backup")}, QDir::Files);
    };
    // Answering No must leave no copy behind: the backup is made after the question, not before
    // it.
    f.prompter->answers = {QMessageBox::No};
    w.islem_veritabani_bakim();
    QVERIFY(vacuum_copies().isEmpty());
    f.prompter->answers = {QMessageBox::Yes};
    w.islem_veritabani_bakim();
    QCOMPARE(vacuum_copies().size(), 1);
    QCOMPARE(f.prompter->shown.last().title, QStringLiteral("Bakım Tamamlandı"));
    QVERIFY(f.prompter->shown.last().text.contains(QStringLiteral("Kazanılan Alan: ")));
    // The busy cursor must be gone once the work ends; a forgotten one would stay over the whole
    // program.
    QVERIFY(!QApplication::overrideCursor());
}

void TestSettingsDesk::maintenance_with_unwritable_backup_folder_changes_nothing() {
    WindowFixture f;
    AnaPencere& w = f.build();
    // A folder below a plain file can never be made.
    write_file(QDir(f.temp.folder()).filePath(QStringLiteral("dosya")), "x");
    f.db->backup_dir = QDir(f.temp.folder()).filePath(QStringLiteral("dosya/yedek"));
    // Committed pages may still wait in the write-ahead log: written into the file first, the
    // file's bytes are the whole database, and a compaction would change them.
    test::raw_conn(*f.db).checkpoint();
    QFile database(f.db->db_path);
    QVERIFY(database.open(QIODevice::ReadOnly));
    const QByteArray before = database.readAll();
    // Closed while the maintenance runs and opened again afterwards, so the second read begins at
    // byte 0 of the file as it is then.
    database.close();
    // The answer is Yes, so the error below comes from the backup folder and not from a declined
    // question.
    f.prompter->answers = {QMessageBox::Yes};
    w.islem_veritabani_bakim();
    QCOMPARE(f.prompter->shown.last().title, QStringLiteral("Hata"));
    QVERIFY(f.prompter->shown.last().text.startsWith(QStringLiteral("Bakım sırasında hata oluştu: ")));
    QVERIFY(database.open(QIODevice::ReadOnly));
    // Equal bytes show that the backup comes first and that its failure stops the compaction
    // before it touches the file.
    QCOMPARE(database.readAll(), before);
    QVERIFY(!QApplication::overrideCursor());
}

// The window asked to close while the compaction runs closes only after it, with its exit backup
// of the compacted file.
void TestSettingsDesk::closing_during_maintenance_waits_for_it() {
    WindowFixture f;
    AnaPencere& w = f.build();
    const QDir backups(f.db->backup_dir);
    // The first Yes starts the maintenance; the second answers the exit question that follows the
    // delayed close.
    f.prompter->answers = {QMessageBox::Yes, QMessageBox::Yes};
    // Must exist before the command starts, since the command runs to its end within the next line
    // and the close request has to arrive during it.
    test::CloseOnBusyDialog closing(w);
    w.islem_veritabani_bakim();
    QVERIFY(closing.asked && !closing.closed_at_once);
    // The close may need further turns of the event loop after the command returns, hence the
    // wait. The order of the titles shows that the exit question comes only after the finished
    // report.
    QTRY_COMPARE_WITH_TIMEOUT(f.prompter->titles(),
                              (QStringList{"Veritabanı Bakımı", "Bakım Tamamlandı", "Çıkış"}),
                              test::patience_ms);
    QCOMPARE(backups.entryList({QStringLiteral("VACUUM_selvor.db_*.backup")}, QDir::Files).size(), 1);
    // The pattern has to match from the start of the name, so the VACUUM_ copy is not counted here
    // and the one match is the exit backup.
    QCOMPARE(backups.entryList({QStringLiteral("selvor.db_*.backup")}, QDir::Files).size(), 1);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!QApplication::activeModalWidget());
}

// Supplies main() with a QApplication, which the widgets need. The .moc include below is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestSettingsDesk)
#include "tst_settings_desk.moc"
