/*
 * Exercises the student page of the main window with its real widgets and an SQLite database:
 * lookup, card, renewal, saving, anonymisation, search and fines. The database is seeded once in
 * initTestCase, and each DeskFixture puts it back to that state, holds the clock at 5 March 2025,
 * 10:00, and builds a window on it. A test then typically looks up a number, presses a button and
 * checks the widgets, the boxes recorded by the prompter or the stored rows. The window starts in
 * duty mode, so tests of the administrator's actions call admin() first, before the lookup that
 * sets the buttons.
 */
#include "app/fines/disiplin_islem_dialog.h"
#include "app/loans/student_selection_dialog.h"
#include "core/clock.h"
#include "core/output.h"
#include "pages/students_tab.h"
#include "recording_announcer.h"
#include "services/loan_service.h"
#include "services/student_card.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "support/reseeded_database.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

#include <sqlite3.h>

using namespace test;

namespace {

// Wednesday.
const QDate today(2025, 3, 5);

// Ayşe (101, 10/A) holds Çalıkuşu (K1, due yesterday) and Nutuk (K2, due today); Ali (102, 9/B)
// holds nothing; Can (103, 10/B) is archived.
void seed_desk(DatabaseManager& db) {
    WindowFixture::set_admin_password(db);
    // No school number is given in these rows. The tests find ids 1, 2 and 3 under the numbers
    // 101, 102 and 103 and depend on that.
    insert(db, StudentRow{1, QStringLiteral("Ayşe"), QStringLiteral("Kaya"), QStringLiteral("10/A"),
                          QStringLiteral("Aktif"), QStringLiteral("5551112233")});
    insert(db, StudentRow{2, QStringLiteral("Ali"), QStringLiteral("Yılmaz"), QStringLiteral("9/B")});
    insert(db, StudentRow{3, QStringLiteral("Can"), QStringLiteral("Ak"), QStringLiteral("10/B"),
                          QStringLiteral("Arsiv")});
    // The copies are marked as lent by hand, because rows are inserted directly. This status has
    // to agree with the loan rows below.
    insert(db, CopyRow{QStringLiteral("K1"),
                       QStringLiteral("978-1"),
                       QStringLiteral("Çalıkuşu"),
                       {},
                       {},
                       STATUS_ODUNC_VERILDI});
    insert(db, CopyRow{QStringLiteral("K2"),
                       QStringLiteral("978-2"),
                       QStringLiteral("Nutuk"),
                       {},
                       {},
                       STATUS_ODUNC_VERILDI});
    // The two due dates lie on either side of the overdue border: on 2025-03-05 loan 1 is one day
    // late and loan 2 not yet. The red date on the card, the running fine and the question about a
    // late book all rest on loan 1.
    insert(db,
           LoanRow{1, QStringLiteral("K1"), 1, QStringLiteral("2025-02-18"), QStringLiteral("2025-03-04")});
    insert(db,
           LoanRow{2, QStringLiteral("K2"), 1, QStringLiteral("2025-02-19"), QStringLiteral("2025-03-05")});
}

// The desk's database, seeded once for the class and put back for each fixture.
ReseededDatabase* desk_school = nullptr;

// One desk for one test: a fixed clock, a freshly restored database and a window built on it.
// Nothing a test stores reaches the next one, as the next fixture restores the shared database
// again.
struct DeskFixture {
    DeskFixture() { fixture.build(); }

    AnaPencere& w() { return *fixture.window; }
    // Sets the role on the window itself instead of logging in. The second call is needed because
    // changing the role does not touch buttons that are already enabled or disabled.
    void admin() {
        w().yetki_seviyesi = QStringLiteral("ADMIN");
        w().ui_kisitlamalarini_uygula();
    }
    // The window on screen at the student page; whether it became the active window.
    bool show_student_page() {
        // Tests that check the focus need the window shown and active, so they verify the returned
        // value before going on.
        w().show();
        w().menu_list->setCurrentRow(2);
        return QTest::qWaitForWindowActive(&w());
    }
    // What a card reader sends into the focused number field: the number, then Enter.
    void read_card(const QString& okul_no) {
        // The keys are typed into whatever the field already holds and replace it only if it is
        // selected. That makes this helper, unlike look_up, able to show whether an old number
        // gives way to a new one.
        QTest::keyClicks(w().ogr_bul_no_giris, okul_no);
        QTest::keyClick(w().ogr_bul_no_giris, Qt::Key_Return);
    }
    // Replaces the whole text and clicks the button, so it needs neither the focus nor a visible
    // window.
    void look_up(const QString& okul_no) {
        w().ogr_bul_no_giris->setText(okul_no);
        w().ogr_bul_buton->click();
    }
    // Reads hidden columns too. Each cell of the column must hold an item, because the pointer is
    // used without a check.
    QStringList column(QTableWidget* table, int c) {
        QStringList texts;
        for (int r = 0; r < table->rowCount(); ++r)
            texts << table->item(r, c)->text();
        return texts;
    }
    // Gives the student as one text in the order of the SELECT, with the values joined by "|" and
    // a null written as <null>, for example "Ali|Yılmaz|102|Aktif|5550000000|10/C".
    QStringList student(qint64 id) {
        return query(*fixture.db,
                     QStringLiteral("SELECT ad, soyad, okul_no, durum, veli_telefon, sinif FROM Ogrenciler "
                                    "WHERE ogrenci_id = ?"),
                     {id});
    }
    // QVERIFY returns only from this helper. If the setting cannot be stored the test is marked as
    // failed but carries on with its next line.
    void set(const QString& key, const QString& value) { QVERIFY(fixture.db->set_ayar(key, value)); }

    // Declared before the window fixture on purpose: members are built in this order and destroyed
    // in reverse, so the date is fixed before the database is restored and stays fixed until the
    // window is gone.
    core::ScopedClock clock{std::make_shared<core::FixedClock>(QDateTime(today, QTime(10, 0)))};
    // Needs desk_school to be set, which initTestCase does before the first test runs.
    WindowFixture fixture{reset_shared(desk_school)};
};

} // namespace

class TestStudentDesk : public QObject {
    Q_OBJECT

    std::unique_ptr<ReseededDatabase> school_;

private slots:
    void initTestCase() {
        // Seeding happens under the same fixed time as the tests, so a date taken from the clock
        // meanwhile would also be that Wednesday.
        const core::ScopedClock seeding_day(
            std::make_shared<core::FixedClock>(QDateTime(today, QTime(10, 0))));
        school_ = std::make_unique<ReseededDatabase>(seed_desk);
        desk_school = school_.get();
    }
    // The plain pointer is cleared before its owner lets the database go, so it never points at a
    // destroyed object.
    void cleanupTestCase() {
        desk_school = nullptr;
        school_.reset();
    }
    void page_is_built_and_published();
    void result_list_keys_pass_the_current_row();
    void card_notes_data();
    void card_notes();
    void renewal_limit_data();
    void renewal_limit();
    void lookup_fills_the_card();
    void lookup_buttons_follow_the_role_data();
    void lookup_buttons_follow_the_role();
    void status_line_turns_plain_for_a_student_without_notes();
    void screen_readers_get_the_status_line_data();
    void screen_readers_get_the_status_line();
    void a_found_student_is_announced();
    void enter_in_the_number_field_finds_the_student();
    void a_new_number_over_a_shown_student_finds_that_student();
    void failed_lookup_keeps_the_number_for_a_new_student();
    void shared_number_asks_which_student();
    void clearing_empties_the_card();
    void renewal_updates_the_card_and_stops_at_the_limit();
    void renewal_needs_a_row_and_the_administrator();
    void save_data();
    void save();
    void saving_a_shown_student_keeps_his_number();
    void anonymisation_clears_personal_data_and_keeps_loans_returnable();
    void anonymisation_needs_yes_and_the_administrator();
    void anonymisation_failure_is_rolled_back();
    void window_tables_use_the_shared_filler();
    void live_search_lists_active_students_data();
    void live_search_lists_active_students();
    void pick_from_list_loads_the_student();
    void automatic_fine_entry_data();
    void automatic_fine_entry();
    void return_with_fine_settles_at_the_desk();
    void manual_fine_entry_explains_refusals();
    void failed_fine_record_read_is_a_system_error_data();
    void failed_fine_record_read_is_a_system_error();
};

void TestStudentDesk::page_is_built_and_published() {
    DeskFixture d;
    AnaPencere& w = d.w();
    QCOMPARE(w.ogr_bul_etiket->buddy(), w.ogr_bul_no_giris.data());
    QCOMPARE(w.ogr_arama_sinif_etiket->buddy(), w.ogr_arama_sinif_giris.data());
    // Giving the focus to the page puts the cursor into the number field, ready for a number to be
    // typed or read.
    QCOMPARE(w.page_ogrenciler->focusProxy(), w.ogr_bul_no_giris.data());
    QCOMPARE(w.ogr_bul_buton->text(), QStringLiteral("Bul (Alt+B)"));
    QCOMPARE(w.ogr_bul_buton->shortcut(), QKeySequence(QStringLiteral("Alt+B")));
    QCOMPARE(w.ogr_durum_bilgi->text(), QStringLiteral("Bilgi bekliyor..."));
    // The line contains students' names. As plain text they are shown as stored, where automatic
    // detection could take some of them for markup.
    QCOMPARE(w.ogr_durum_bilgi->textFormat(), Qt::PlainText);
    QCOMPARE(w.ogr_veli_telefon_giris->placeholderText(), QStringLiteral("Veli Tel (5xxxxxxxxx)"));
    QCOMPARE(w.ogr_anonim_buton->accessibleName(),
             QStringLiteral("Öğrenci verilerini KVKK kapsamında sil ve anonimleştir"));
    // These four act on a chosen student, and none is chosen yet. Clearing the form needs no
    // student and is available from the start.
    for (QPushButton* b : {w.ogr_kitap_uzat_buton.data(), w.ogr_affet_buton.data(),
                           w.ogr_disiplin_sicil_buton.data(), w.ogr_anonim_buton.data()})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    QVERIFY(w.ogr_form_temizle_buton->isEnabled());
    QVERIFY(!w.ogr_kaydet_buton->isEnabled()); // duty mode from the start
    d.admin();
    QVERIFY(w.ogr_kaydet_buton->isEnabled());

    QTableWidget* loans = w.ogr_aktif_odunc_tablo;
    QCOMPARE(loans->accessibleName(), QStringLiteral("Öğrencinin Aktif Ödünçleri"));
    // Column 0 carries the loan's id, which the page needs but the user need not see;
    // lookup_fills_the_card reads 1 and 2 from it.
    QVERIFY(loans->isColumnHidden(0));
    QCOMPARE(loans->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(loans->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(w.ogrenci_listesi_tablo->accessibleName(), QStringLiteral("Öğrenci Arama Sonuçları"));
    QCOMPARE(w.ogrenci_listesi_tablo->rowCount(), 0);
    QCOMPARE(w.ogrenci_listesi_tablo->selectionMode(), QAbstractItemView::SingleSelection);
}

void TestStudentDesk::result_list_keys_pass_the_current_row() {
    DeskFixture d;
    AnaPencere& w = d.w();
    QVERIFY(d.show_student_page());
    w.islem_ogrenci_listele();
    QTableWidget* list = w.ogrenci_listesi_tablo;
    list->setFocus();
    // Cleared after the focus is set, not before, since a view may choose a current cell of its
    // own when it receives the focus.
    list->setCurrentIndex(QModelIndex());
    QTest::keyClick(list, Qt::Key_Return); // no current row: nothing happens
    QVERIFY(!w.secili_ogrenci_id);
    list->setCurrentCell(1, 3); // Ali (9/B) comes second; the class column is current
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(w.secili_ogrenci_id, std::optional<qint64>(2));
    QCOMPARE(w.ogr_bul_no_giris->text(), QStringLiteral("102"));
}

void TestStudentDesk::card_notes_data() {
    QTest::addColumn<QVariant>("debt");
    QTest::addColumn<QVariant>("ban_end");
    QTest::addColumn<double>("live_money");
    QTest::addColumn<qint64>("live_days");
    QTest::addColumn<QStringList>("notes");
    // A debt of zero and a missing ban date both give no note at all, not a note with an empty
    // value.
    QTest::newRow("nothing") << QVariant(0.0) << QVariant() << 0.0 << qint64(0) << QStringList{};
    QTest::newRow("whole debt") << QVariant(5.0) << QVariant() << 0.0 << qint64(0)
                                << QStringList{"Kesinleşmiş Borç: 5.0 TL"};
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3. The note must show 0.3 and not
    // the long tail of digits.
    QTest::newRow("debt rounded to cents for display")
        << QVariant(0.1 + 0.2) << QVariant() << 0.0 << qint64(0) << QStringList{"Kesinleşmiş Borç: 0.3 TL"};
    // Fixes the order of the notes as well: stored debt, then the fine still running, then the
    // ban. The status line joins them in the order given.
    QTest::newRow("all three") << QVariant(12.5) << QVariant("2025-03-10") << 2.0 << qint64(0)
                               << QStringList{"Kesinleşmiş Borç: 12.5 TL",
                                              "İade Bekleyen Gecikme Cezası: 2.0 TL",
                                              "Cezalı (Bitiş: 2025-03-10)"};
    // The stored end is still ahead, so the 4 live days are added to it: 10 March + 4 = 14 March.
    QTest::newRow("live days after a later end") << QVariant() << QVariant("2025-03-10") << 0.0 << qint64(4)
                                                 << QStringList{"Cezalı (Bitiş: 2025-03-14)"};
    // The stored end is over, so the 4 live days count from today instead: 5 March + 4 = 9 March.
    // Without a stored end, as in the next row, the result is the same.
    QTest::newRow("live days after a past end") << QVariant() << QVariant("2025-02-20") << 0.0 << qint64(4)
                                                << QStringList{"Cezalı (Bitiş: 2025-03-09)"};
    QTest::newRow("live days, no end")
        << QVariant() << QVariant() << 0.0 << qint64(4) << QStringList{"Cezalı (Bitiş: 2025-03-09)"};
    // A ban is shown while its last day is today or later; an ended one is no note at all.
    QTest::newRow("past end") << QVariant() << QVariant("2025-02-20") << 0.0 << qint64(0) << QStringList{};
    QTest::newRow("ended yesterday") << QVariant() << QVariant("2025-03-04") << 0.0 << qint64(0)
                                     << QStringList{};
    QTest::newRow("ends today") << QVariant() << QVariant("2025-03-05") << 0.0 << qint64(0)
                                << QStringList{"Cezalı (Bitiş: 2025-03-05)"};
    QTest::newRow("ends tomorrow") << QVariant() << QVariant("2025-03-06") << 0.0 << qint64(0)
                                   << QStringList{"Cezalı (Bitiş: 2025-03-06)"};
    // A date that cannot be read is shown exactly as stored. The 4 live days are dropped, as there
    // is no day to add them to.
    QTest::newRow("unreadable end unchanged")
        << QVariant() << QVariant("yakında") << 0.0 << qint64(4) << QStringList{"Cezalı (Bitiş: yakında)"};
}

void TestStudentDesk::card_notes() {
    QFETCH(QVariant, debt);
    QFETCH(QVariant, ban_end);
    QFETCH(double, live_money);
    QFETCH(qint64, live_days);
    QFETCH(QStringList, notes);
    // The record has just the two columns the notes are made from, and the day is passed in, so
    // this test needs neither a database nor a fixed clock.
    const sql::Row record(std::make_shared<const QStringList>(QStringList{"ceza_borcu", "mahrumiyet_bitis"}),
                          {debt, ban_end});
    QCOMPARE(student_card::fine_notes(record, {live_money, live_days}, today), notes);
}

void TestStudentDesk::renewal_limit_data() {
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("digits") << QVariant("3") << qint64(3);
    // Zero is a real limit meaning no renewals, and must not be mistaken for a missing setting,
    // which gives 1.
    QTest::newRow("zero") << QVariant("0") << qint64(0);
    QTest::newRow("letters") << QVariant("abc") << qint64(1);
    QTest::newRow("empty") << QVariant("") << qint64(1);
    // A sign is not a digit, so the value does not count as a number and the limit falls back to
    // 1, as it does for letters and for an empty text.
    QTest::newRow("negative") << QVariant("-1") << qint64(1);
    // Blanks are not trimmed away: " 2" gives the fallback 1 and not 2.
    QTest::newRow("blank around") << QVariant(" 2") << qint64(1);
    // The card counts renewals by the rule renewing uses: decimal digits of any script.
    QTest::newRow("arabic-indic digit") << QVariant(QStringLiteral("٣")) << qint64(3);
}

void TestStudentDesk::renewal_limit() {
    QFETCH(QVariant, setting);
    QFETCH(qint64, limit);
    DeskFixture d;
    // The setting is stored before the lookup, because the limit shown on the card is the one read
    // when the card is filled.
    d.set(QStringLiteral("uzatma_limiti"), setting.toString());
    d.look_up(QStringLiteral("101"));
    const QString renewals = QStringLiteral("0/") + QString::number(limit);
    // Neither seeded loan has been renewed, so both rows show 0 used; with the setting "3" each
    // reads "0/3".
    QCOMPARE(d.column(d.w().ogr_aktif_odunc_tablo, 3), (QStringList{renewals, renewals}));
}

void TestStudentDesk::lookup_fills_the_card() {
    DeskFixture d;
    QVERIFY(d.fixture.db->update_ogrenci_ceza(1, 5.0, QStringLiteral("2025-03-10")));
    // The blanks around the number are ignored in the search but stay in the field, as the check
    // of the selected text below shows.
    d.look_up(QStringLiteral(" 101 "));
    AnaPencere& w = d.w();
    QCOMPARE(w.secili_ogrenci_id, std::optional<qint64>(1));
    QCOMPARE(w.ogr_ad_giris->text(), QStringLiteral("Ayşe"));
    QCOMPARE(w.ogr_sinif_giris->text(), QStringLiteral("10/A"));
    QCOMPARE(w.ogr_veli_telefon_giris->text(), QStringLiteral("5551112233"));
    // The number stays selected, so the next card read replaces it.
    QCOMPARE(w.ogr_bul_no_giris->selectedText(), QStringLiteral(" 101 "));
    // Fines are off: no live note, the stored ones only.
    QCOMPARE(w.ogr_durum_bilgi->text(),
             QStringLiteral("'Ayşe' bilgileri yüklendi. Üzerinde 2 kitap var. | "
                            "Kesinleşmiş Borç: 5.0 TL - Cezalı (Bitiş: 2025-03-10)"));
    // Red and bold because there is at least one note; a student without notes gets no style at
    // all.
    QCOMPARE(w.ogr_durum_bilgi->styleSheet(), QStringLiteral("color: red; font-weight: bold;"));

    QTableWidget* loans = w.ogr_aktif_odunc_tablo;
    QCOMPARE(d.column(loans, 0), (QStringList{"1", "2"}));
    QCOMPARE(d.column(loans, 1), (QStringList{"Çalıkuşu", "Nutuk"}));
    QCOMPARE(d.column(loans, 2), (QStringList{"2025-03-04", "2025-03-05"}));
    QCOMPARE(d.column(loans, 3), (QStringList{"0/1", "0/1"}));
    QCOMPARE(d.column(loans, 4), (QStringList{"978-1", "978-2"}));
    QCOMPARE(loans->item(0, 2)->foreground().color(), QColor("red")); // due yesterday
    // NoBrush means that no colour was set on the item. A book due today is not late, so its date
    // keeps the table's normal colour.
    QVERIFY(loans->item(1, 2)->foreground().style() == Qt::NoBrush);  // due today
    QVERIFY(loans->item(0, 3)->foreground().style() == Qt::NoBrush);

    // With the limit at 0 a loan never renewed has already used up its right: 0 of 0. The cell
    // turns orange, while 0 of 1 above stayed uncoloured.
    d.set(QStringLiteral("uzatma_limiti"), QStringLiteral("0"));
    w.ogr_bul_buton->click(); // the same number reloads the same student
    QCOMPARE(d.column(loans, 3), (QStringList{"0/0", "0/0"}));
    QCOMPARE(loans->item(0, 3)->foreground().color(), QColor("orange"));
}

void TestStudentDesk::lookup_buttons_follow_the_role_data() {
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("okul_no");
    QTest::addColumn<bool>("record_buttons");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("renew");
    // In duty mode a lookup fills the card but enables none of the buttons that change a record,
    // not even for a student with loans.
    QTest::newRow("duty, with loans") << false << "101" << false << false << false;
    QTest::newRow("admin, with loans") << true << "101" << true << true << true;
    // Ali has nothing to renew, so the renewal button stays off even for the administrator. The
    // other buttons depend on the role and a chosen student alone.
    QTest::newRow("admin, no loans") << true << "102" << true << true << false;
}

void TestStudentDesk::lookup_buttons_follow_the_role() {
    QFETCH(bool, admin);
    QFETCH(QString, okul_no);
    QFETCH(bool, record_buttons);
    QFETCH(bool, save);
    QFETCH(bool, renew);
    DeskFixture d;
    if (admin)
        d.admin();
    d.look_up(okul_no);
    AnaPencere& w = d.w();
    QCOMPARE(w.ogr_affet_buton->isEnabled(), record_buttons);
    QCOMPARE(w.ogr_disiplin_sicil_buton->isEnabled(), record_buttons);
    QCOMPARE(w.ogr_anonim_buton->isEnabled(), record_buttons);
    QCOMPARE(w.ogr_kaydet_buton->isEnabled(), save);
    QCOMPARE(w.ogr_kitap_uzat_buton->isEnabled(), renew);
}

void TestStudentDesk::status_line_turns_plain_for_a_student_without_notes() {
    DeskFixture d;
    // Gives Ayşe a note, so her lookup colours the line. Ali's lookup must then remove that colour
    // and not inherit it.
    QVERIFY(d.fixture.db->update_ogrenci_ceza(1, 5.0));
    d.look_up(QStringLiteral("101"));
    d.w().islem_temizle_ogrenci_formu(false);
    d.look_up(QStringLiteral("102"));
    QCOMPARE(d.w().ogr_durum_bilgi->text(),
             QStringLiteral("'Ali' bilgileri yüklendi. Üzerinde 0 kitap var."));
    QCOMPARE(d.w().ogr_durum_bilgi->styleSheet(), QString());
}

void TestStudentDesk::screen_readers_get_the_status_line_data() {
    QTest::addColumn<QString>("okul_no"); // empty: no lookup yet
    QTest::addColumn<QString>("line");
    QTest::newRow("before any lookup") << ""
                                       << "Bilgi bekliyor...";
    QTest::newRow("debt and ban") << "101"
                                  << "'Ayşe' bilgileri yüklendi. Üzerinde 2 kitap var. | "
                                     "Kesinleşmiş Borç: 5.0 TL - Cezalı (Bitiş: 2025-03-10)";
    QTest::newRow("nothing owed") << "102"
                                  << "'Ali' bilgileri yüklendi. Üzerinde 0 kitap var.";
    QTest::newRow("unknown number") << "103"
                                    << "Yeni öğrenci eklemek için bilgileri doldurup 'Kaydet'e basın.";
}

void TestStudentDesk::screen_readers_get_the_status_line() {
    QFETCH(QString, okul_no);
    QFETCH(QString, line);
    DeskFixture d;
    // The debt and the ban are stored for Ayşe in each data row, so the row for Ali also shows
    // that his line names nothing of hers.
    QVERIFY(d.fixture.db->update_ogrenci_ceza(1, 5.0, QStringLiteral("2025-03-10")));
    if (!okul_no.isEmpty())
        d.look_up(okul_no);
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(d.w().ogr_durum_bilgi);
    QVERIFY(status);
    QCOMPARE(d.w().ogr_durum_bilgi->text(), line);
    // The changing line is the description while the name stays fixed. A reader can so tell what
    // the label is and what it says now, in all four states.
    QCOMPARE(status->text(QAccessible::Description), line);
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Öğrenci Durum Bilgisi"));
}

// The focus stays in the number field: a student found has his status line spoken, with the
// debt and the ban it names; a number that finds nobody has its warning box instead.
void TestStudentDesk::a_found_student_is_announced() {
    DeskFixture d;
    QVERIFY(d.fixture.db->update_ogrenci_ceza(1, 5.0, QStringLiteral("2025-03-10")));
    // Created after the window, so what is recorded comes from the lookups below and not from
    // building the page.
    const ScopedAnnouncer announcer;
    d.look_up(QStringLiteral("101"));
    const QStringList spoken{"'Ayşe' bilgileri yüklendi. Üzerinde 2 kitap var. | "
                             "Kesinleşmiş Borç: 5.0 TL - Cezalı (Bitiş: 2025-03-10)"};
    // The announcement may come after the click has returned, hence the wait with a time limit
    // instead of a plain comparison.
    QTRY_COMPARE_WITH_TIMEOUT(announcer.recorder->texts(), spoken, patience_ms);
    d.w().islem_temizle_ogrenci_formu(false);
    d.look_up(QStringLiteral("103"));
    // Gives a queued announcement the chance to arrive. Without this the list could look unchanged
    // merely because it was read too early.
    QCoreApplication::processEvents();
    QCOMPARE(announcer.recorder->texts(), spoken);
}

void TestStudentDesk::enter_in_the_number_field_finds_the_student() {
    DeskFixture d;
    AnaPencere& w = d.w();
    QVERIFY(d.show_student_page());
    QLineEdit* field = w.ogr_bul_no_giris;
    field->setFocus();
    d.read_card(QStringLiteral("101"));
    QCOMPARE(w.secili_ogrenci_id, std::optional<qint64>(1));
    QCOMPARE(w.ogr_ad_giris->text(), QStringLiteral("Ayşe"));
    QCOMPARE(d.column(w.ogr_aktif_odunc_tablo, 1), (QStringList{"Çalıkuşu", "Nutuk"}));
    QVERIFY(d.fixture.prompter->shown.isEmpty());

    // The keypad's Enter on a number no active student has: the same answer as the button's.
    w.islem_temizle_ogrenci_formu(false);
    QTest::keyClicks(field, QStringLiteral("103"));
    // Qt gives the keypad's key the code Key_Enter, apart from the Key_Return that read_card
    // sends, so both have to be tried.
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(d.fixture.prompter->titles(), QStringList{QStringLiteral("Bulunamadı")});
    QVERIFY(!w.secili_ogrenci_id);
}

// A card reader at a desk that still shows the last student: his number gives way to the new one.
void TestStudentDesk::a_new_number_over_a_shown_student_finds_that_student() {
    DeskFixture d;
    // As administrator the lookup enables the record buttons. In duty mode they would be off
    // anyway, and the check after typing would prove nothing.
    d.admin();
    AnaPencere& w = d.w();
    QVERIFY(d.show_student_page());
    QLineEdit* field = w.ogr_bul_no_giris;
    field->setFocus();
    d.read_card(QStringLiteral("101"));
    QCOMPARE(w.secili_ogrenci_id, std::optional<qint64>(1));
    // Checked on its own, because keyClicks delivers to the field whether or not it has the focus,
    // while a real card reader types wherever the focus is.
    QCOMPARE(QApplication::focusWidget(), field);
    // The next card replaces the number just found instead of joining it.
    d.read_card(QStringLiteral("102"));
    QCOMPARE(w.secili_ogrenci_id, std::optional<qint64>(2));
    QCOMPARE(w.ogr_ad_giris->text(), QStringLiteral("Ali"));
    QCOMPARE(w.ogr_aktif_odunc_tablo->rowCount(), 0);

    // Typed by hand: from the first key no button acts on the student shown before ...
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("10"));
    QVERIFY(!w.secili_ogrenci_id);
    QVERIFY(w.ogr_ad_giris->text().isEmpty());
    // The first key empties the card of the student shown before, but that clearing must spare the
    // number being typed and leave the focus in the field.
    QCOMPARE(field->text(), QStringLiteral("10"));
    QCOMPARE(QApplication::focusWidget(), field);
    for (QPushButton* b : {w.ogr_affet_buton.data(), w.ogr_disiplin_sicil_buton.data(),
                           w.ogr_anonim_buton.data(), w.ogr_kitap_uzat_buton.data()})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    // ... and Alt+B finds the typed student, not the old one (the shortcut animates a click).
    QTest::keyClicks(field, QStringLiteral("1"));
    QTest::keyClick(field, Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(w.secili_ogrenci_id, std::optional<qint64>(1));
    QCOMPARE(w.ogr_ad_giris->text(), QStringLiteral("Ayşe"));
    QVERIFY(d.fixture.prompter->shown.isEmpty());
}

void TestStudentDesk::failed_lookup_keeps_the_number_for_a_new_student() {
    DeskFixture d;
    AnaPencere& w = d.w();
    QVERIFY(d.show_student_page());
    d.look_up(QStringLiteral("103")); // archived
    QCOMPARE(d.fixture.prompter->shown.last().title, QStringLiteral("Bulunamadı"));
    QCOMPARE(d.fixture.prompter->shown.last().text, QStringLiteral("Öğrenci bulunamadı."));
    QCOMPARE(w.ogr_bul_no_giris->text(), QStringLiteral("103"));
    QCOMPARE(w.ogr_durum_bilgi->text(),
             QStringLiteral("Yeni öğrenci eklemek için bilgileri doldurup 'Kaydet'e basın."));
    // The number is kept and the cursor moves on to the name, so the entry of a new student can go
    // on from there. An application has a focus widget only while its window is active, which is
    // why the page is shown first.
    QCOMPARE(QApplication::focusWidget(), w.ogr_ad_giris.data());
    // An empty number gets its own request for input, not the answer that nobody was found.
    d.look_up(QString());
    QCOMPARE(d.fixture.prompter->shown.last().text, QStringLiteral("Lütfen bir Okul Numarası girin."));
}

void TestStudentDesk::shared_number_asks_which_student() {
    DeskFixture d;
    AnaPencere& w = d.w();
    // A second active 102, in another school unit.
    test::raw_conn(*d.fixture.db)
        .execute(QStringLiteral("INSERT INTO Ogrenciler (ogrenci_id, okul_no, okul_birimi, ad, "
                                "soyad, sinif) VALUES (7, '102', 'Lise', 'Ece', 'Su', '11/A')"));
    test::raw_conn(*d.fixture.db).commit();
    // Ayşe is loaded first so that the cancelled choice has a card to leave alone. No on_dialog is
    // set at this point, and the dialog then counts as cancelled.
    d.look_up(QStringLiteral("101"));
    d.look_up(QStringLiteral("102")); // cancelled: the card keeps Ayşe
    QCOMPARE(d.fixture.prompter->shown.last().title, QStringLiteral("Öğrenci Seçimi"));
    QCOMPARE(w.secili_ogrenci_id, std::optional<qint64>(1));
    QCOMPARE(w.ogr_ad_giris->text(), QStringLiteral("Ayşe"));

    d.fixture.prompter->on_dialog = [](QDialog& dialog) {
        auto& choice = static_cast<StudentSelectionDialog&>(dialog);
        choice.list_widget->setCurrentRow(1); // Lise comes after Genel
        // Accepts through the dialog's own method, which also stores the chosen id; closing the
        // dialog with an accepted result alone would leave the window without one.
        choice._accept_selection();
        return choice.result();
    };
    d.look_up(QStringLiteral("102"));
    QCOMPARE(w.secili_ogrenci_id, std::optional<qint64>(7));
    QCOMPARE(w.ogr_ad_giris->text(), QStringLiteral("Ece"));
}

void TestStudentDesk::clearing_empties_the_card() {
    DeskFixture d;
    d.admin();
    // The debt colours the status line, which gives the style check below something that had to be
    // reset.
    QVERIFY(d.fixture.db->update_ogrenci_ceza(1, 5.0));
    d.look_up(QStringLiteral("101"));
    AnaPencere& w = d.w();
    w.ogr_form_temizle_buton->click();
    QVERIFY(w.ogr_bul_no_giris->text().isEmpty());
    QVERIFY(!w.ogr_bul_no_giris->isReadOnly());
    QVERIFY(w.ogr_ad_giris->text().isEmpty());
    QVERIFY(w.ogr_veli_telefon_giris->text().isEmpty());
    QVERIFY(!w.secili_ogrenci_id);
    QCOMPARE(w.ogr_aktif_odunc_tablo->rowCount(), 0);
    QCOMPARE(w.ogr_durum_bilgi->styleSheet(), QString());
    for (QPushButton* b : {w.ogr_kitap_uzat_buton.data(), w.ogr_affet_buton.data(),
                           w.ogr_disiplin_sicil_buton.data(), w.ogr_anonim_buton.data()})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    // Saving stays possible with an empty card, as the administrator adds new students from
    // exactly this state.
    QVERIFY(w.ogr_kaydet_buton->isEnabled());
}

void TestStudentDesk::renewal_updates_the_card_and_stops_at_the_limit() {
    DeskFixture d;
    d.admin();
    d.look_up(QStringLiteral("101"));
    AnaPencere& w = d.w();
    auto& prompter = *d.fixture.prompter;
    w.ogr_aktif_odunc_tablo->setCurrentCell(1, 1); // Nutuk
    // One answer for the one question asked. The question is then recorded at index 0 and the
    // message about the result at index 1.
    prompter.answers = {QMessageBox::Yes};
    w.ogr_kitap_uzat_buton->click();
    QCOMPARE(prompter.shown.at(0).title, QStringLiteral("Süreyi Uzat"));
    QVERIFY(prompter.shown.at(0).text.startsWith(QStringLiteral("'Nutuk' adlı kitabın teslim süresini")));
    QCOMPARE(prompter.shown.at(1).title, QStringLiteral("Başarılı"));
    QVERIFY(prompter.shown.at(1).text.endsWith(QStringLiteral("(Kullanılan Hak: 1/1)")));
    // The card was reloaded: Nutuk now at its limit, in orange.
    const int nutuk = d.column(w.ogr_aktif_odunc_tablo, 1).indexOf(QStringLiteral("Nutuk"));
    // The row is found again by its title, because the reload may list the loans in another order
    // once the due date has changed.
    QCOMPARE(w.ogr_aktif_odunc_tablo->item(nutuk, 3)->text(), QStringLiteral("1/1"));
    QCOMPARE(w.ogr_aktif_odunc_tablo->item(nutuk, 3)->foreground().color(), QColor("orange"));

    // The reload filled the table anew, so the current cell is set again before the second
    // attempt.
    w.ogr_aktif_odunc_tablo->setCurrentCell(nutuk, 1);
    prompter.answers = {QMessageBox::Yes};
    w.ogr_kitap_uzat_buton->click();
    // One renewal of the one allowed is used, so this attempt is refused and the message names the
    // limit.
    QCOMPARE(prompter.shown.last().title, QStringLiteral("İşlem Reddedildi"));
    QCOMPARE(prompter.shown.last().text, QStringLiteral("Bu kitabın uzatma hakkı dolmuştur. (Limit: 1 kez)"));
}

void TestStudentDesk::renewal_needs_a_row_and_the_administrator() {
    DeskFixture d;
    d.admin();
    d.look_up(QStringLiteral("101"));
    AnaPencere& w = d.w();
    auto& prompter = *d.fixture.prompter;
    // Takes the current row away. The slot is called directly, so the request to choose a book is
    // tested apart from the state of the button.
    w.ogr_aktif_odunc_tablo->setCurrentCell(-1, -1);
    w.islem_kitap_uzat();
    QCOMPARE(prompter.shown.last().title, QStringLiteral("Bilgi"));
    QCOMPARE(prompter.shown.last().text,
             QStringLiteral("Lütfen süresini uzatmak istediğiniz kitabı listeden seçin."));

    w.ogr_aktif_odunc_tablo->setCurrentCell(0, 1);
    prompter.answers = {QMessageBox::No};
    w.islem_kitap_uzat();
    // The question is still the last box shown: after No there is no message about a result.
    QCOMPARE(prompter.shown.last().title, QStringLiteral("Süreyi Uzat"));

    w.yetki_seviyesi = QStringLiteral("NOBETCI"); // the button stays enabled from the lookup
    // The role is checked when the button is pressed, not only when it is enabled, and the refusal
    // is silent, so the number of boxes must stay the same.
    const auto shown = prompter.shown.size();
    w.ogr_kitap_uzat_buton->click();
    QCOMPARE(prompter.shown.size(), shown);
    // The sum covers both loans. Zero shows that neither the answer No nor the click in duty mode
    // renewed anything.
    QCOMPARE(query(*d.fixture.db, QStringLiteral("SELECT SUM(uzatma_sayisi) FROM Odunc_Islemleri")),
             QStringList{"0"});
}

void TestStudentDesk::save_data() {
    QTest::addColumn<QString>("okul_no");
    QTest::addColumn<QString>("soyad");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("new student") << "104"
                                 << "Demir"
                                 << "information"
                                 << "BASARILI: Öğrenci eklendi.";
    // 102 belongs to Ali. With no student loaded, saving means adding, so the taken number is
    // refused instead of overwriting him.
    QTest::newRow("number taken") << "102"
                                  << "Demir"
                                  << "warning"
                                  << "Bu okul numarası zaten kayıtlı.";
    // Two blanks count as an empty surname, so the text is judged without its surrounding blanks.
    QTest::newRow("empty surname") << "104"
                                   << "  "
                                   << "warning"
                                   << "Okul No, Ad ve Soyad alanları boş bırakılamaz.";
}

void TestStudentDesk::save() {
    QFETCH(QString, okul_no);
    QFETCH(QString, soyad);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    DeskFixture d;
    d.admin();
    AnaPencere& w = d.w();
    w.ogr_arama_ad_giris->setText(QStringLiteral("Ayşe")); // a search still typed
    w.ogr_bul_no_giris->setText(okul_no);
    w.ogr_ad_giris->setText(QStringLiteral("Zeynep"));
    w.ogr_soyad_giris->setText(soyad);
    w.ogr_kaydet_buton->click(); // no class: the same school unit as the fixture's students
    const auto& shown = d.fixture.prompter->shown.last();
    QCOMPARE(shown.kind, kind);
    QCOMPARE(shown.title, kind == u"information" ? QStringLiteral("Başarılı") : QStringLiteral("Hata"));
    QCOMPARE(shown.text, message);
    if (kind == u"information") {
        QVERIFY(w.ogr_bul_no_giris->text().isEmpty());
        QVERIFY(w.ogr_ad_giris->text().isEmpty());
        // All three active students are listed although "Ayşe" is still typed in the search; a
        // filtered list would hold her alone. The order matches the classes read as text: none,
        // then 10/A, then 9/B.
        QCOMPARE(d.column(w.ogrenci_listesi_tablo, 1), (QStringList{"Zeynep", "Ayşe", "Ali"}));
    } else {
        // After a refusal the form keeps what was typed, so it can be corrected and saved again.
        QCOMPARE(w.ogr_ad_giris->text(), QStringLiteral("Zeynep"));
        QCOMPARE(w.ogr_bul_no_giris->text(), okul_no);
    }
}

void TestStudentDesk::saving_a_shown_student_keeps_his_number() {
    DeskFixture d;
    d.admin();
    d.look_up(QStringLiteral("102"));
    AnaPencere& w = d.w();
    // Only the class and the phone are changed, and the number field still holds 102. Because the
    // student was loaded by a lookup, saving updates row 2 and does not run into the refusal for a
    // number already taken.
    w.ogr_sinif_giris->setText(QStringLiteral("10/C"));
    w.ogr_veli_telefon_giris->setText(QStringLiteral("5550000000"));
    w.ogr_kaydet_buton->click();
    QCOMPARE(d.fixture.prompter->shown.last().text, QStringLiteral("BASARILI: Öğrenci güncellendi."));
    QCOMPARE(d.student(2), QStringList{"Ali|Yılmaz|102|Aktif|5550000000|10/C"});
}

void TestStudentDesk::anonymisation_clears_personal_data_and_keeps_loans_returnable() {
    DeskFixture d;
    d.admin();
    d.look_up(QStringLiteral("101"));
    AnaPencere& w = d.w();
    d.fixture.prompter->answers = {QMessageBox::Yes};
    w.ogr_anonim_buton->click();
    // A reference into the list of recorded boxes. It is used before the next lookup adds an
    // entry, which could move the elements.
    const auto& question = d.fixture.prompter->shown.first();
    QCOMPARE(question.title, QStringLiteral("KVKK Anonimleştir"));
    // No is the default, so pressing Enter without reading does not erase anyone.
    QCOMPARE(question.default_button, QMessageBox::No);
    // The name and surname become fixed words, the number 101 becomes 101-KVKK1, the phone becomes
    // null and the student is archived. The class 10/A stays.
    QCOMPARE(d.student(1), QStringList{"Silinmiş|Öğrenci|101-KVKK1|Arsiv|<null>|10/A"});
    QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("✅ Öğrenci KVKK kapsamında anonimleştirildi."));
    QVERIFY(!w.secili_ogrenci_id);
    QVERIFY(!d.column(w.ogrenci_listesi_tablo, 1).contains(QStringLiteral("Silinmiş")));
    // Ali is still listed, so the list was filled again and the missing entry above is not just
    // the effect of an empty table.
    QVERIFY(d.column(w.ogrenci_listesi_tablo, 1).contains(QStringLiteral("Ali")));

    d.look_up(QStringLiteral("101"));
    QCOMPARE(d.fixture.prompter->shown.last().title, QStringLiteral("Bulunamadı"));
    // The loan row still points at the anonymised student and must remain usable: the copy K1 can
    // be handed in as before.
    QVERIFY(w.service_loan->return_book(QStringLiteral("K1")).success);
}

void TestStudentDesk::anonymisation_needs_yes_and_the_administrator() {
    DeskFixture d;
    d.admin();
    d.look_up(QStringLiteral("101"));
    AnaPencere& w = d.w();
    const QStringList before = d.student(1);
    d.fixture.prompter->answers = {QMessageBox::No};
    w.ogr_anonim_buton->click();
    QCOMPARE(d.student(1), before);

    w.yetki_seviyesi = QStringLiteral("NOBETCI"); // the button stays enabled from the lookup
    d.fixture.prompter->answers = {QMessageBox::Yes};
    w.ogr_anonim_buton->click();
    // The one box is the question answered with No. In duty mode the click does not even ask,
    // although a Yes is waiting.
    QCOMPARE(d.fixture.prompter->shown.size(), 1);
    QCOMPARE(d.student(1), before);
}

void TestStudentDesk::anonymisation_failure_is_rolled_back() {
    DeskFixture d;
    d.admin();
    d.look_up(QStringLiteral("101"));
    // The trigger makes any update of a student fail, so the error strikes after the question has
    // been answered with Yes.
    test::raw_conn(*d.fixture.db)
        .execute(QStringLiteral("CREATE TRIGGER engel BEFORE UPDATE ON Ogrenciler "
                                "BEGIN SELECT RAISE(ABORT, 'engellendi'); END"));
    d.fixture.prompter->answers = {QMessageBox::Yes};
    d.w().islem_ogrenci_anonimlestir();
    QVERIFY(d.w().statusBar()->currentMessage().startsWith(QStringLiteral("⛔ KVKK İşlem Hatası: ")));
    // The text of the trigger reaches the status bar, so the user sees the real cause behind the
    // general wording.
    QVERIFY(d.w().statusBar()->currentMessage().contains(QStringLiteral("engellendi")));
    // After a failure the student stays chosen, whereas a successful anonymisation clears the
    // card.
    QCOMPARE(d.w().secili_ogrenci_id, std::optional<qint64>(1));
    test::raw_conn(*d.fixture.db).commit(); // a later commit writes nothing of the failed change
    QCOMPARE(d.student(1), QStringList{"Ayşe|Kaya|101|Aktif|5551112233|10/A"});
}

void TestStudentDesk::window_tables_use_the_shared_filler() {
    WindowFixture fixture;
    AnaPencere& window = fixture.build();
    // The test owns this table and deletes it through the unique_ptr; it is not placed in the
    // window here.
    const std::unique_ptr<QTableWidget> table(
        window.create_table_widget({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("Rapor")));
    QCOMPARE(table->accessibleName(), QStringLiteral("Rapor"));
    window.populate_table(
        table.get(), test::raw_conn(*fixture.db).execute(QStringLiteral("SELECT 'x', 'Rafta'")).fetchall(),
        true);
    // Only the text "Rafta" was given, so the colour must come from the filler. This shows that
    // the window's method does more than copy the values into cells.
    QCOMPARE(table->item(0, 1)->background().color().name(), QStringLiteral("#f5c6cb"));
}

void TestStudentDesk::live_search_lists_active_students_data() {
    QTest::addColumn<QString>("ad");
    QTest::addColumn<QString>("sinif");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("blanks list all active") << "  "
                                            << "" << QStringList{"101", "102"};
    // "10" is part of both 10/A and 10/B, but Can in 10/B is archived, so Ayşe is the only result.
    QTest::newRow("class part") << ""
                                << "10" << QStringList{"101"};
    // The name field searches surnames too: "Yıl" finds Ali Yılmaz.
    QTest::newRow("surname") << "Yıl"
                             << "" << QStringList{"102"};
    // Both fields have to match the same student. "Ay" fits Ayşe and "9" fits Ali's class, so
    // nobody is left.
    QTest::newRow("both fields") << "Ay"
                                 << "9" << QStringList{};
}

void TestStudentDesk::live_search_lists_active_students() {
    QFETCH(QString, ad);
    QFETCH(QString, sinif);
    QFETCH(QStringList, numbers);
    DeskFixture d;
    AnaPencere& w = d.w();
    QCOMPARE(w.ogrenci_listesi_tablo->rowCount(), 0);
    // Setting the text is enough to start the search, with no button pressed. An unchanged text
    // sends no signal, which is why each data row fills at least one of the two fields.
    w.ogr_arama_sinif_giris->setText(sinif);
    w.ogr_arama_ad_giris->setText(ad);
    QCOMPARE(d.column(w.ogrenci_listesi_tablo, 0), numbers);
}

void TestStudentDesk::pick_from_list_loads_the_student() {
    DeskFixture d;
    AnaPencere& w = d.w();
    w.islem_ogrenci_listele();
    // Row -1 stands for no row and must choose nobody.
    w.islem_ogrenci_tablodan_sec(-1, 0);
    QVERIFY(!w.secili_ogrenci_id);
    // The click falls on column 2, which does not hold the number; the row alone decides who is
    // loaded.
    emit w.ogrenci_listesi_tablo->cellClicked(0, 2);
    QCOMPARE(w.secili_ogrenci_id, std::optional<qint64>(1));
    QCOMPARE(w.content_area->currentWidget(), w.page_ogrenciler);

    // A student archived since the list was filled: the lookup's warning, nothing more.
    w.islem_temizle_ogrenci_formu(false);
    test::raw_conn(*d.fixture.db)
        .execute(QStringLiteral("UPDATE Ogrenciler SET durum = 'Arsiv' WHERE ogrenci_id = 2"));
    test::raw_conn(*d.fixture.db).commit();
    // Row 1 still shows Ali, as the list was not filled again after he was archived. The lookup
    // goes by the current data and refuses him, leaving his number in the field.
    emit w.ogrenci_listesi_tablo->cellDoubleClicked(1, 0);
    QCOMPARE(d.fixture.prompter->shown.last().title, QStringLiteral("Bulunamadı"));
    QCOMPARE(w.ogr_bul_no_giris->text(), QStringLiteral("102"));
}

void TestStudentDesk::automatic_fine_entry_data() {
    QTest::addColumn<QString>("fines");
    QTest::addColumn<QVariant>("debt");
    QTest::addColumn<QVariant>("ban_end");
    QTest::addColumn<qint64>("student");
    QTest::addColumn<bool>("due");
    // Ali holds nothing; Ayşe holds a copy due yesterday, a running fine while fines are on.
    QTest::newRow("fines off, debt") << "0" << QVariant(5.0) << QVariant() << qint64(2) << false;
    QTest::newRow("nothing owed") << "1" << QVariant(0.0) << QVariant() << qint64(2) << false;
    QTest::newRow("debt") << "1" << QVariant(5.0) << QVariant() << qint64(2) << true;
    // A ban calls for settlement only while its end lies after today: 6 March does, 5 March in the
    // next row does not. The card is different, as card_notes still shows a ban on its last day.
    QTest::newRow("ban after today") << "1" << QVariant(0.0) << QVariant("2025-03-06") << qint64(2) << true;
    QTest::newRow("ban ends today") << "1" << QVariant(0.0) << QVariant("2025-03-05") << qint64(2) << false;
    // A date in another format counts as no ban, and the call goes on without an error.
    QTest::newRow("unreadable ban") << "1" << QVariant(0.0) << QVariant("06.03.2025") << qint64(2) << false;
    // Nothing is stored for Ayşe here. The late copy K1 alone makes the dialog due, because fines
    // are switched on.
    QTest::newRow("running fine only") << "1" << QVariant(0.0) << QVariant() << qint64(1) << true;
    // The UPDATE in the test matches no row for id 99, and the call has to return false without a
    // box.
    QTest::newRow("no such student") << "1" << QVariant(0.0) << QVariant() << qint64(99) << false;
}

void TestStudentDesk::automatic_fine_entry() {
    QFETCH(QString, fines);
    QFETCH(QVariant, debt);
    QFETCH(QVariant, ban_end);
    QFETCH(qint64, student);
    QFETCH(bool, due);
    DeskFixture d;
    d.set(QStringLiteral("ceza_master_switch"), fines);
    // Written with plain SQL so that values such as a null or a date in the wrong format can be
    // stored just as the data row gives them.
    test::raw_conn(*d.fixture.db)
        .execute(
            QStringLiteral("UPDATE Ogrenciler SET ceza_borcu = ?, mahrumiyet_bitis = ? WHERE ogrenci_id = ?"),
            {debt, ban_end, student});
    test::raw_conn(*d.fixture.db).commit();
    // Accepts the dialog at once, so the returned true or false depends on whether it was opened
    // at all.
    d.fixture.prompter->on_dialog = [](QDialog& dialog) {
        dialog.accept();
        return int(QDialog::Accepted);
    };
    QCOMPARE(d.w()._goster_ceza_dialog(student, false), due);
    // The automatic call never speaks: it only opens the settlement dialog when due.
    QStringList kinds;
    for (const auto& shown : d.fixture.prompter->shown)
        kinds << shown.kind + u':' + shown.title;
    // The whole list is compared, so a question or warning beside the dialog would fail the test
    // as well.
    QCOMPARE(kinds, due ? QStringList{QStringLiteral("dialog:Disiplin ve Ceza İşlemleri")} : QStringList());
}

void TestStudentDesk::return_with_fine_settles_at_the_desk() {
    DeskFixture d;
    AnaPencere& w = d.w();
    d.set(QStringLiteral("ceza_master_switch"), QStringLiteral("1"));
    // Starts below zero, so the check for a positive fine fails if the settlement dialog is never
    // opened.
    double preset = -1;
    d.fixture.prompter->on_dialog = [&preset](QDialog& dialog) {
        auto* form = qobject_cast<DisiplinIslemDialog*>(&dialog);
        // Any other dialog that appears on the way is rejected and leaves the preset untouched.
        if (!form)
            return int(QDialog::Rejected);
        // Read before the button is clicked, because this is the amount the dialog proposed by
        // itself; the stored record is compared with it below.
        preset = form->giris_tl->value();
        form->giris_mah->setValue(2);
        form->btn_uygula->click();
        return form->result();
    };
    // Starts from the return of a copy and not from a lookup, so the student to settle with has to
    // come from the loan.
    w.odunc_kitap_id_giris->setText(QStringLiteral("K1"));
    w.islem_iade_al();

    QVERIFY(preset > 0); // the fine of the late return, preset as cash
    QCOMPARE(d.fixture.prompter->shown.last().title, QStringLiteral("Başarılı"));
    // The fine was paid in full, which leaves a debt of 0, and the 2 days entered count from
    // today: 5 March + 2 = 7 March.
    QCOMPARE(query(*d.fixture.db, QStringLiteral("SELECT ceza_borcu, mahrumiyet_bitis FROM Ogrenciler "
                                                 "WHERE ogrenci_id = 1")),
             QStringList{QStringLiteral("0|2025-03-07")});
    // The record the system writes by itself is left out. One row must remain, so payment and ban
    // are stored together, with the proposed amount as its value.
    QCOMPARE(query(*d.fixture.db, QStringLiteral("SELECT islem_tipi, tl_degeri FROM DisiplinKayitlari "
                                                 "WHERE islem_tipi <> 'Otomatik Ceza'")),
             QStringList{QStringLiteral("Ödeme Alındı + Uzaklaştırma|") + render(QVariant(preset))});
}

void TestStudentDesk::manual_fine_entry_explains_refusals() {
    DeskFixture d;
    AnaPencere& w = d.w();
    auto& prompter = *d.fixture.prompter;
    prompter.on_dialog = [](QDialog& dialog) {
        dialog.accept();
        return int(QDialog::Accepted);
    };
    w.islem_ogrenci_affet();
    QCOMPARE(prompter.shown.last().text, QStringLiteral("Lütfen önce bir öğrenci seçin."));
    w.islem_disiplin_gecmisi_goster();
    QCOMPARE(prompter.shown.last().text, QStringLiteral("Lütfen önce bir öğrenci seçin."));

    d.look_up(QStringLiteral("102"));
    // The seeded settings have fines switched off, so a chosen student is not enough; the refusal
    // names the setting.
    w.islem_ogrenci_affet();
    QCOMPARE(prompter.shown.last().text,
             QStringLiteral("Disiplin ve Ceza sistemi şu anda ayarlardan kapalıdır."));

    d.set(QStringLiteral("ceza_master_switch"), QStringLiteral("1"));
    QVERIFY(w._goster_ceza_dialog(2, true)); // owes nothing: opens all the same
    // An unknown student is explained with a box here, while the automatic call for the same id
    // stays silent.
    QVERIFY(!w._goster_ceza_dialog(99, true));
    QCOMPARE(prompter.shown.last().text, QStringLiteral("Öğrenci aktif değil veya sistemde bulunamadı."));

    prompter.answers = {QMessageBox::No};
    // The automatic call opens the dialog for the same late copy without asking. By hand, No ends
    // the matter and Yes goes on to the dialog, which on_dialog accepts.
    QVERIFY(!w._goster_ceza_dialog(1, true)); // holds an overdue copy: asked first
    QCOMPARE(prompter.shown.last().title, QStringLiteral("Dikkat: Gecikmiş Kitap!"));
    prompter.answers = {QMessageBox::Yes};
    QVERIFY(w._goster_ceza_dialog(1, true));
}

void TestStudentDesk::failed_fine_record_read_is_a_system_error_data() {
    QTest::addColumn<bool>("manual");
    QTest::newRow("manual") << true;
    QTest::newRow("after a return") << false;
}

void TestStudentDesk::failed_fine_record_read_is_a_system_error() {
    QFETCH(bool, manual);
    DeskFixture d;
    d.set(QStringLiteral("ceza_master_switch"), QStringLiteral("1"));
    sqlite3* handle = raw_conn(*d.fixture.db).handle();
    // SQLite asks this function about each access while it prepares a statement. Denying a single
    // column lets other statements work and makes the reading of the fine record fail. The lambda
    // captures nothing, as a C function pointer is required.
    sqlite3_set_authorizer(
        handle,
        [](void*, int action, const char* table, const char* column, const char*, const char*) {
            // Table and column are null for actions that have no such argument, so they are tested
            // before the names are compared.
            const bool debt_read = action == SQLITE_READ && table && column &&
                                   qstrcmp(table, "Ogrenciler") == 0 && qstrcmp(column, "ceza_borcu") == 0;
            return debt_read ? SQLITE_DENY : SQLITE_OK;
        },
        nullptr);
    // Collects what is printed from here on, so the output of building the window does not mix
    // with the one line expected.
    core::OutputCapture output;
    const bool opened = d.w()._goster_ceza_dialog(2, manual);
    // Removed before the checks, because a failed check leaves the function at once and the
    // database is shared by the tests that follow.
    sqlite3_set_authorizer(handle, nullptr, nullptr);

    QVERIFY(!opened);
    // SQLite's own wording for a denied column. Both the printed line and the box must carry it,
    // so the cause is not lost on the way.
    const QString cause = QStringLiteral("access to Ogrenciler.ceza_borcu is prohibited");
    QCOMPARE(output.printed(), QStringList{QStringLiteral("Disiplin dialog başlatma hatası: ") + cause});
    // Both calls print the cause and return false, but the box belongs to the manual one. After a
    // return the call keeps to its rule of staying silent, even on an error.
    if (manual) {
        QCOMPARE(d.fixture.prompter->shown.size(), 1);
        QCOMPARE(d.fixture.prompter->shown.first().kind, QStringLiteral("critical"));
        QCOMPARE(d.fixture.prompter->shown.first().title, QStringLiteral("Sistem Hatası"));
        QCOMPARE(d.fixture.prompter->shown.first().text,
                 QStringLiteral("Disiplin diyaloğu başlatılamadı:\n") + cause);
    } else {
        QVERIFY(d.fixture.prompter->shown.isEmpty());
    }
}

QTEST_MAIN(TestStudentDesk)
#include "tst_student_desk.moc"
