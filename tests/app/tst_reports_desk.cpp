/*
 * Works the reports page as a user would, through its list buttons, export buttons and date
 * pickers, with the day fixed so that "overdue" and "due today" come out alike on each run. The
 * school is seeded once for the class, and each ReportsDesk starts from it again with a new
 * window. Some lists are read at once and others on a worker, so a test that may meet the second
 * kind waits until reads_done before it looks at the table. Boxes are collected by the fixture's
 * prompter and spoken messages by the announcer, and the tests compare both.
 */
#include "core/clock.h"
#include "pages/reports_tab.h"
#include "recording_announcer.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "support/reseeded_database.h"
#include "support/xlsx_reader.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace test;

namespace {

using Handler = void (AnaPencere::*)();

// The seeded loans are laid around this day: one due on the 4th is overdue, one on the 5th is due
// today and one on the 10th still has time.
const QDate today(2025, 3, 5);
// The two reds are close to each other, so the tests compare the exact colour to tell which rule
// painted a cell.
const QColor overdue_colour(QStringLiteral("#f5c6cb"));
const QColor lost_colour(QStringLiteral("#f8d7da"));

// Ayşe (10/A) holds an overdue copy and one due later, Ali (9/B) one due today and a running ban,
// Can (9/A) a stored debt and two returned loans; Ali waits for "Yaban".
void seed_school(DatabaseManager& db) {
    // No school number is given for any of the three; the lists expect 102 and 103 for students 2
    // and 3.
    add_student(db, {.ogrenci_id = 1,
                     .ad = QStringLiteral("Ayşe"),
                     .soyad = QStringLiteral("Kaya"),
                     .sinif = QStringLiteral("10/A")});
    // The ban runs until 15 days after the fixed day, so Ali counts as punished without owing
    // anything.
    add_student(db, {.ogrenci_id = 2,
                     .ad = QStringLiteral("Ali"),
                     .soyad = QStringLiteral("Yılmaz"),
                     .sinif = QStringLiteral("9/B"),
                     .mahrumiyet_bitis = QStringLiteral("2025-03-20")});
    add_student(db, {.ogrenci_id = 3,
                     .ad = QStringLiteral("Can"),
                     .soyad = QStringLiteral("Ak"),
                     .sinif = QStringLiteral("9/A"),
                     .ceza_borcu = 12.5});
    // K1 to K3 are marked as lent to match the open loans 1 to 3 below. The state and the loan are
    // separate rows, so a change to one needs the other changed with it.
    insert(db, CopyRow{"K1", "9789750000001", "Çalıkuşu", {}, {}, STATUS_ODUNC_VERILDI});
    insert(db, CopyRow{"K2", "9789750000002", "Kayıp Şehir", {}, {}, STATUS_ODUNC_VERILDI});
    insert(db, CopyRow{"K3", "9789750000003", "Nutuk", {}, {}, STATUS_ODUNC_VERILDI});
    // Keeps the default state: its only loan has been returned.
    insert(db, CopyRow{"K4", "9789750000004", "Yaban"});
    // The fields are loan, copy, student, day borrowed, day due and, for a loan that is over, day
    // returned. Leaving the last one out keeps the loan open.
    insert(db, LoanRow{1, "K1", 1, "2025-02-20", "2025-03-04"});
    insert(db, LoanRow{2, "K2", 2, "2025-02-25", "2025-03-05"});
    insert(db, LoanRow{3, "K3", 1, "2025-03-01", "2025-03-10"});
    insert(db, LoanRow{4, "K4", 3, "2025-01-10", "2025-01-20", "2025-01-15"});
    // K3 was lent before, which gives "Nutuk" two loans and puts it alone at the top of the most
    // read titles.
    insert(db, LoanRow{5, "K3", 3, "2025-01-02", "2025-01-12", "2025-01-10"});
    // A reservation names the ISBN, not a copy.
    insert(db, ReservationRow{1, "9789750000004", 2, "2025-03-01"});
}

// Each column must have a header item, as the lists set one; a table without columns gives an
// empty list.
QStringList headers_of(const QTableWidget* table) {
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    return headers;
}

// Each row becomes one text with its cells joined by "|". A missing item reads as empty text, so
// "Nutuk||2" only says that no author is shown.
QStringList rows_of(const QTableWidget* table) {
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        rows << cells.join(u'|');
    }
    return rows;
}

// Looks through all descendants of the page for the exact caption and gives the first match, or
// null when there is none.
QPushButton* button_named(QWidget* page, const QString& text) {
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The seeded school with the administrator's password, made once for the class.
ReseededDatabase* seeded_school = nullptr;

// The window on the seeded school with "today" fixed.
struct ReportsDesk {
    // The window is built in the body, after all members are ready, so it already finds the fixed
    // day and the seeded school.
    ReportsDesk() { fixture.build(); }
    // The order of these three members matters. The clock is in force before the fixture is made
    // and, as members go in reverse order, until after the window is gone. A test can keep moving
    // the day through this pointer.
    std::shared_ptr<core::FixedClock> clock = std::make_shared<core::FixedClock>(today.startOfDay());
    core::ScopedClock scoped_clock{clock};
    // Uses the pointer that initTestCase sets, so a desk can be made only while a test of this
    // class runs.
    WindowFixture fixture{reset_shared(seeded_school)};
    AnaPencere& window() { return *fixture.window; }
    ScriptedPrompter& prompts() { return *fixture.prompter; }
};

} // namespace

// Owns the seeded database for the whole run, while the tests reach it through the plain pointer
// `seeded_school` that ReportsDesk uses.
class TstReportsDesk : public QObject {
    Q_OBJECT

    std::unique_ptr<ReseededDatabase> school_;

private slots:
    // Qt Test calls this once before the first test, so the costly seeding is not repeated for
    // each data row.
    void initTestCase() {
        // Anything dated by the clock during seeding falls on the same day the tests use. The real
        // clock is back when this function ends.
        const core::ScopedClock seeding_day(std::make_shared<core::FixedClock>(today.startOfDay()));
        school_ = std::make_unique<ReseededDatabase>([](DatabaseManager& db) {
            WindowFixture::set_admin_password(db);
            seed_school(db);
        });
        seeded_school = school_.get();
    }
    void cleanupTestCase() {
        // The plain pointer is cleared before the database it points to is destroyed.
        seeded_school = nullptr;
        school_.reset();
    }
    void the_page_offers_every_command_in_order();
    void a_list_button_shows_its_list_data();
    void a_list_button_shows_its_list();
    void overdue_colour_marks_only_the_overdue_list();
    void a_narrow_list_after_a_wide_one_keeps_only_its_columns_fitted();
    void the_list_asked_last_is_shown();
    void closing_the_window_while_a_list_is_read();
    void a_failing_list_says_why_and_keeps_the_table_data();
    void a_failing_list_says_why_and_keeps_the_table();
    void the_date_pickers_default_to_the_last_month_data();
    void the_date_pickers_default_to_the_last_month();
    void focus_entering_the_page_lands_on_its_first_button();
    void an_export_button_asks_where_then_saves_data();
    void an_export_button_asks_where_then_saves();
    void the_loan_history_takes_the_pickers_range();
    void the_discipline_log_button_opens_the_log();
};

void TstReportsDesk::the_page_offers_every_command_in_order() {
    ReportsDesk desk;
    AnaPencere& w = desk.window();
    QStringList texts, names, tooltips;
    // findChildren follows the object tree, so the order compared is that of the child widgets and
    // not their positions on screen.
    for (const QPushButton* b : w.page_istatistik->findChildren<QPushButton*>()) {
        texts << b->text();
        names << b->accessibleName();
        if (!b->toolTip().isEmpty())
            tooltips << b->text();
    }
    QCOMPARE(texts, (QStringList{"Geciken Kitaplar", "Borçlu ve Cezalı Öğrenciler", "En Çok Okunanlar",
                                 "Ödünçteki Kitapları Listele", "Bugün İade Edilecekleri Listele",
                                 "Rezervasyondaki Kitapları Listele", "Kitap Listesi (Excel)",
                                 "Öğrenci Listesi (Excel)", "Tüm Disiplin Loglarını Görüntüle / Dışa Aktar",
                                 "Seçili Tarih Aralığında Ödünç Geçmişini Dışa Aktar",
                                 "Tüm Aktif Rezervasyonları Dışa Aktar", "Barkod Etiketleri (PDF)",
                                 "📅 Günlük Döküm (Tarih Seç)"}));
    // These names stand at the same index as the captions above, so a new button needs an entry in
    // both lists.
    QCOMPARE(names,
             (QStringList{"Geciken Kitapları Listele", "Borcu veya mahrumiyeti olan öğrencileri listele",
                          "En Çok Okunan Kitapları Listele", "Ödünçteki Tüm Kitapları Listele",
                          "Bugün İadesi Gelenleri Listele", "Rezervasyon Listesini Göster",
                          "Tüm Kitapları Excel Olarak Kaydet", "Tüm Öğrencileri Excel Olarak Kaydet",
                          "Toplu disiplin geçmişini görüntüle ve excel aktar", "Ödünç Geçmişini Dışa Aktar",
                          "Rezervasyonları Dışa Aktar", "Kitaplar İçin Barkod Etiketlerini PDF Olarak Kaydet",
                          "Tarihe Göre Toplu Etiket Basımı"}));
    QCOMPARE(tooltips, QStringList{"📅 Günlük Döküm (Tarih Seç)"});
    QCOMPARE(w.btn_etiket_tarih->toolTip(),
             "Kitap eklenen günleri listeleyerek toplu etiket basmanızı sağlar.");
    // Ties three of the window's members to the buttons at positions 9 to 11, so a swapped
    // assignment would be noticed.
    QCOMPARE(w.rapor_excel_odunc_buton->text(), texts[9]);
    QCOMPARE(w.rapor_excel_rez_buton->text(), texts[10]);
    QCOMPARE(w.catalogue_labels_button->text(), texts[11]);
    // Before any list the table has neither columns nor rows.
    QCOMPARE(w.rapor_tablo->columnCount(), 0);
    QCOMPARE(w.rapor_tablo->rowCount(), 0);
    QCOMPARE(w.rapor_tablo->accessibleName(), "Rapor Sonuçları Tablosu");
    // With this off, Tab leaves the table for the next control and does not walk through its
    // cells.
    QVERIFY(!w.rapor_tablo->tabKeyNavigation());
    QVERIFY(w.page_istatistik->isAncestorOf(w.rapor_tablo));
}

// One row for each list button. A list ends either with a box or with a spoken message, so exactly
// one of the last two columns is filled.
void TstReportsDesk::a_list_button_shows_its_list_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("box");    // "title: text", empty for none
    QTest::addColumn<QString>("spoken"); // announced without a box, empty for none

    // Shared by the lists of lent copies and of those due today, which show the same columns.
    const QStringList loan_headers{"Kitap Adı", "Öğrenci Adı", "Soyadı",
                                   "Sınıf",     "Alış Tarihi", "Son Teslim"};
    // Only the loan due on 4 March is here: a loan due on the day itself is not late yet.
    QTest::newRow("overdue") << "Geciken Kitaplar"
                             << QStringList{"Ad", "Soyad", "Sınıf", "Kitap Adı", "Son Teslim Tarihi"}
                             << QStringList{"Ayşe|Kaya|10/A|Çalıkuşu|2025-03-04"}
                             << "Gecikenler: 1 kitap gecikmiş. Satırlar kırmızı işaretlendi." << QString();
    // Fines are off: Ayşe's overdue loan alone does not list her; a ban without debt shows 0.00 TL.
    QTest::newRow("fined")
        << "Borçlu ve Cezalı Öğrenciler"
        << QStringList{"Okul No", "Ad", "Soyad", "Sınıf", "Ceza Borcu (TL)", "Mahrumiyet Bitiş"}
        << QStringList{"103|Can|Ak|9/A|12.50 TL|Yok", "102|Ali|Yılmaz|9/B|0.00 TL|2025-03-20"}
        << "Cezalı Öğrenciler: Toplam 2 aktif borçlu veya mahrumiyet cezası olan öğrenci listelendi."
        << QString();
    // Returned loans count as well: "Nutuk" has loans 3 and 5, the other titles one each. The tied
    // titles are expected in the order of their character codes, which puts Ç after Y.
    QTest::newRow("most read") << "En Çok Okunanlar"
                               << QStringList{"Kitap Adı", "Yazar", "Toplam Ödünç Alınma"}
                               << QStringList{"Nutuk||2", "Kayıp Şehir||1", "Yaban||1", "Çalıkuşu||1"}
                               << QString() << "En çok okunan 4 kitap listelendi.";
    // The three open loans; 4 and 5 have a day of return and stay out.
    QTest::newRow("on loan") << "Ödünçteki Kitapları Listele" << loan_headers
                             << QStringList{"Çalıkuşu|Ayşe|Kaya|10/A|2025-02-20|2025-03-04",
                                            "Kayıp Şehir|Ali|Yılmaz|9/B|2025-02-25|2025-03-05",
                                            "Nutuk|Ayşe|Kaya|10/A|2025-03-01|2025-03-10"}
                             << "Ödünçtekiler: Şu an 3 kitap ödünçte." << QString();
    // Only a due date equal to the day counts, so the loan already overdue since the 4th does not
    // appear.
    QTest::newRow("due today") << "Bugün İade Edilecekleri Listele" << loan_headers
                               << QStringList{"Kayıp Şehir|Ali|Yılmaz|9/B|2025-02-25|2025-03-05"}
                               << "Bugün İade: Bugün iade edilmesi gereken 1 kitap var." << QString();
    QTest::newRow("reservations") << "Rezervasyondaki Kitapları Listele"
                                  << QStringList{"Kitap Adı", "ISBN",        "Öğrenci Adı", "Soyadı",
                                                 "Sınıf",     "Rez. Tarihi", "Durum"}
                                  << QStringList{"Yaban|9789750000004|Ali|Yılmaz|9/B|2025-03-01|Bekliyor"}
                                  << "Rezervasyonlar: Toplam 1 aktif rezervasyon var." << QString();
}

void TstReportsDesk::a_list_button_shows_its_list() {
    QFETCH(QString, button);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, rows);
    QFETCH(QString, box);
    QFETCH(QString, spoken);
    // Installed before the window is made, so that nothing the window says is missed.
    const ScopedAnnouncer announcer;
    ReportsDesk desk;
    AnaPencere& w = desk.window();
    button_named(w.page_istatistik, button)->click();
    // True at once for a list that needs no worker, so the same wait serves both kinds.
    QTRY_VERIFY_WITH_TIMEOUT(reads_done(w.list_reads), patience_ms);
    QCOMPARE(headers_of(w.rapor_tablo), headers);
    QCOMPARE(rows_of(w.rapor_tablo), rows);
    QStringList boxes;
    for (const auto& shown : desk.prompts().shown)
        boxes << shown.kind + u' ' + shown.title + QStringLiteral(": ") + shown.text;
    // The box must be a plain information box, and there may be no more than one.
    QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{QStringLiteral("information ") + box});
    if (!spoken.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(announcer.recorder->texts(), QStringList{spoken}, patience_ms);
    // One more turn of the event loop gives a late or repeated announcement the chance to show up
    // in the comparison below.
    QCoreApplication::processEvents();
    QCOMPARE(announcer.recorder->texts(), spoken.isEmpty() ? QStringList() : QStringList{spoken});
}

void TstReportsDesk::overdue_colour_marks_only_the_overdue_list() {
    ReportsDesk desk;
    AnaPencere& w = desk.window();
    // "Kayıp Şehir" is overdue tomorrow: its title names a copy state, the overdue mark wins.
    desk.clock->set(today.addDays(1).startOfDay());
    // This list is read within the call, so the table can be checked without waiting.
    w.islem_gecikenleri_goster();
    // On 6 March the loans due on the 4th and on the 5th are both late.
    QCOMPARE(w.rapor_tablo->rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < w.rapor_tablo->columnCount(); ++c)
            QCOMPARE(w.rapor_tablo->item(r, c)->background().color(), overdue_colour);
    // In this list no overdue rule applies, so the word in the title alone gives its cell the
    // other red.
    w.islem_odunctekileri_listele();
    QCOMPARE(w.rapor_tablo->item(1, 0)->text(), "Kayıp Şehir");
    QCOMPARE(w.rapor_tablo->item(1, 0)->background().color(), lost_colour);
    // The same table held overdue rows a moment ago; an unpainted cell shows that their colour did
    // not carry over.
    QCOMPARE(w.rapor_tablo->item(0, 0)->background().style(), Qt::NoBrush);
}

void TstReportsDesk::a_narrow_list_after_a_wide_one_keeps_only_its_columns_fitted() {
    ReportsDesk desk;
    AnaPencere& w = desk.window();
    // The window is shown so that the column widths checked below come from a real layout.
    w.show();
    w.islem_rezervasyonlari_listele();
    QTRY_COMPARE_WITH_TIMEOUT(w.rapor_tablo->columnCount(), 7, patience_ms);
    // Two columns after seven: the header must fit those two and keep nothing from the wider list.
    w.islem_sinif_istatistik_goster();
    QTRY_VERIFY_WITH_TIMEOUT(reads_done(w.list_reads), patience_ms);
    QCOMPARE(headers_of(w.rapor_tablo), (QStringList{"Sınıf", "Toplam Alınan Kitap Sayısı"}));
    // Loans are counted by the borrower's class, returned ones too: loans 1 and 3 for 10/A, 4 and
    // 5 for 9/A, and 2 for 9/B, five in all.
    QCOMPARE(rows_of(w.rapor_tablo), (QStringList{"10/A|2", "9/A|2", "9/B|1"}));
    QHeaderView* header = w.rapor_tablo->horizontalHeader();
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(header->sectionResizeMode(c), QHeaderView::ResizeToContents);
        // The cast is needed because QTableView makes sizeHintForColumn protected, while its base
        // class QAbstractItemView has it public.
        QVERIFY(header->sectionSize(c) >=
                static_cast<QAbstractItemView*>(w.rapor_tablo.data())->sizeHintForColumn(c));
        QVERIFY(header->sectionSize(c) >= header->sectionSizeHint(c));
    }
}

// Two lists read on the worker, asked one after the other: only the second is shown and boxed,
// however the reads interleave. A list read at once is shown at once, a worker's list still
// being read notwithstanding.
void TstReportsDesk::the_list_asked_last_is_shown() {
    const ScopedAnnouncer announcer;
    ReportsDesk desk;
    AnaPencere& w = desk.window();
    w.islem_en_cok_okunan_goster();
    w.islem_rezervasyonlari_listele();
    // No event loop has run since the two calls, so neither result can have been delivered yet.
    QVERIFY(!reads_done(w.list_reads));
    QTRY_VERIFY_WITH_TIMEOUT(reads_done(w.list_reads), patience_ms);
    QCOMPARE(rows_of(w.rapor_tablo), QStringList{"Yaban|9789750000004|Ali|Yılmaz|9/B|2025-03-01|Bekliyor"});
    // The list asked first adds no box and, as the end of the test shows, no announcement either.
    QCOMPARE(desk.prompts().titles(), QStringList{"Rezervasyonlar"});

    w.islem_sinif_istatistik_goster();
    w.islem_bugun_iade_listele();
    // Already true without a turn of the event loop: a list read at once also cancels the interest
    // in the one still on the worker.
    QVERIFY(reads_done(w.list_reads));
    QCOMPARE(rows_of(w.rapor_tablo), QStringList{"Kayıp Şehir|Ali|Yılmaz|9/B|2025-02-25|2025-03-05"});
    w.islem_en_cok_okunan_goster();
    // Waiting here runs the event loop, so a late result of the dropped class list would have its
    // chance to overwrite the table or show itself.
    QTRY_VERIFY_WITH_TIMEOUT(reads_done(w.list_reads), patience_ms);
    QCOMPARE(headers_of(w.rapor_tablo), (QStringList{"Kitap Adı", "Yazar", "Toplam Ödünç Alınma"}));
    QCOMPARE(desk.prompts().titles(), (QStringList{"Rezervasyonlar", "Bugün İade"}));
    // The most read list was asked twice but is announced once, for the second request only.
    QTRY_COMPARE_WITH_TIMEOUT(announcer.recorder->texts(), QStringList{"En çok okunan 4 kitap listelendi."},
                              patience_ms);
}

// The window goes while the worker reads: its rows are never handed to the destroyed table.
void TstReportsDesk::closing_the_window_while_a_list_is_read() {
    ReportsDesk desk;
    desk.window().islem_en_cok_okunan_goster();
    // The window is destroyed without waiting for the read. The prompter belongs to the fixture
    // and can still be asked afterwards.
    desk.fixture.window.reset();
    // A few turns of the event loop let anything the worker had queued for the window come
    // through.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QVERIFY(desk.prompts().shown.isEmpty());
}

// One row for each list handler of the window. Only the list of fined students puts words of its
// own before the database's error; for the others the message starts with the error itself.
void TstReportsDesk::a_failing_list_says_why_and_keeps_the_table_data() {
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("overdue") << Handler(&AnaPencere::islem_gecikenleri_goster) << QString();
    QTest::newRow("fined") << Handler(&AnaPencere::islem_cezali_ogrencileri_listele)
                           << QStringLiteral("Cezalı öğrencileri listelerken hata: ");
    QTest::newRow("most read") << Handler(&AnaPencere::islem_en_cok_okunan_goster) << QString();
    QTest::newRow("on loan") << Handler(&AnaPencere::islem_odunctekileri_listele) << QString();
    QTest::newRow("due today") << Handler(&AnaPencere::islem_bugun_iade_listele) << QString();
    QTest::newRow("reservations") << Handler(&AnaPencere::islem_rezervasyonlari_listele) << QString();
    QTest::newRow("per class") << Handler(&AnaPencere::islem_sinif_istatistik_goster) << QString();
}

void TstReportsDesk::a_failing_list_says_why_and_keeps_the_table() {
    QFETCH(Handler, handler);
    QFETCH(QString, prefix);
    ReportsDesk desk;
    AnaPencere& w = desk.window();
    // Fills the table with something worth keeping. This list is read at once, so its headers and
    // rows can be noted on the next lines.
    w.islem_bugun_iade_listele();
    const QStringList headers = headers_of(w.rapor_tablo);
    const QStringList rows = rows_of(w.rapor_tablo);
    // Drops the box that list has just shown, so the count below covers the failing one alone.
    desk.prompts().shown.clear();
    // With both tables renamed, whichever of them a list reads from is missing, and SQLite answers
    // "no such table".
    raw_conn(*desk.fixture.db).execute(QStringLiteral("ALTER TABLE Ogrenciler RENAME TO Ogrenciler_eski"));
    raw_conn(*desk.fixture.db).execute(QStringLiteral("ALTER TABLE Kitaplar RENAME TO Kitaplar_eski"));
    (w.*handler)();
    QTRY_VERIFY_WITH_TIMEOUT(reads_done(w.list_reads), patience_ms);
    QCOMPARE(desk.prompts().shown.size(), 1);
    QCOMPARE(desk.prompts().shown[0].kind, "warning");
    QCOMPARE(desk.prompts().shown[0].title, "Hata");
    QVERIFY2(desk.prompts().shown[0].text.startsWith(prefix + QStringLiteral("no such table")),
             qPrintable(desk.prompts().shown[0].text));
    // A failed read must not clear the table or change its headers before the rows are known.
    QCOMPARE(headers_of(w.rapor_tablo), headers);
    QCOMPARE(rows_of(w.rapor_tablo), rows);
}

// The start is the same day one month earlier, or the last day of that month when it is shorter:
// 31 March gives 29 February in 2024 and 28 February in 2025. 1 January goes back into the year
// before.
void TstReportsDesk::the_date_pickers_default_to_the_last_month_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("start");
    QTest::newRow("31 March, leap year") << QDate(2024, 3, 31) << "29.02.2024";
    QTest::newRow("31 March") << QDate(2025, 3, 31) << "28.02.2025";
    QTest::newRow("31 May") << QDate(2025, 5, 31) << "30.04.2025";
    QTest::newRow("1 January") << QDate(2025, 1, 1) << "01.12.2024";
}

void TstReportsDesk::the_date_pickers_default_to_the_last_month() {
    QFETCH(QDate, day);
    QFETCH(QString, start);
    // Must be in force before the window is built, as the pickers take their dates at that time.
    core::ScopedClock clock(std::make_shared<core::FixedClock>(day.startOfDay()));
    WindowFixture fixture;
    AnaPencere& w = fixture.build();
    QCOMPARE(w.date_baslangic->text(), start);
    QCOMPARE(w.date_bitis->date(), day);
    QCOMPARE(w.date_bitis->displayFormat(), "dd.MM.yyyy");
    QVERIFY(w.date_baslangic->calendarPopup() && w.date_bitis->calendarPopup());
    // Asks the accessibility interface, which is where a screen reader gets the name from.
    QCOMPARE(QAccessible::queryAccessibleInterface(w.date_baslangic)->text(QAccessible::Name),
             "Başlangıç Tarihi");
    QCOMPARE(QAccessible::queryAccessibleInterface(w.date_bitis)->text(QAccessible::Name), "Bitiş Tarihi");
}

void TstReportsDesk::focus_entering_the_page_lands_on_its_first_button() {
    ReportsDesk desk;
    AnaPencere& w = desk.window();
    w.show();
    // A widget gets the keyboard focus only in an active window, so the test waits for that first.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.sayfa_degistir(4);
    // The focus goes to the page itself, which has to pass it on to its first button.
    w.page_istatistik->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), button_named(w.page_istatistik, "Geciken Kitaplar"));
}

void TstReportsDesk::an_export_button_asks_where_then_saves_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("file"); // what the dialog answers under the test's folder; empty cancels
    QTest::addColumn<QString>("box");  // "kind title: text" of the box after it, empty for none
    QTest::newRow("books") << "Kitap Listesi (Excel)"
                           << "Kitaplar.xlsx"
                           << "k.xlsx"
                           << "information Başarılı: Kaydedildi.";
    QTest::newRow("students") << "Öğrenci Listesi (Excel)"
                              << "Ogrenciler.xlsx"
                              << "o.xlsx"
                              << "information Başarılı: Kaydedildi.";
    QTest::newRow("reservations") << "Tüm Aktif Rezervasyonları Dışa Aktar"
                                  << "Rezervasyonlar.xlsx"
                                  << "r.xlsx"
                                  << "information Başarılı: Kaydedildi.";
    // An empty answer stands for a cancelled save dialog: no file and no further box.
    QTest::newRow("cancelled") << "Kitap Listesi (Excel)"
                               << "Kitaplar.xlsx" << QString() << QString();
    // The folder "yok" does not exist, so the file cannot be made. Only the start of the message
    // is compared, as the reason after it comes from the system.
    QTest::newRow("unwritable") << "Öğrenci Listesi (Excel)"
                                << "Ogrenciler.xlsx"
                                << "yok/o.xlsx"
                                << "warning Hata: Dosya oluşturulamadı: ";
}

void TstReportsDesk::an_export_button_asks_where_then_saves() {
    QFETCH(QString, button);
    QFETCH(QString, proposed);
    QFETCH(QString, file);
    QFETCH(QString, box);
    ReportsDesk desk;
    QTemporaryDir dir;
    // The dialog's answer has to be in place before the click that opens it.
    desk.prompts().save_path = file.isEmpty() ? QString() : dir.filePath(file);
    button_named(desk.window().page_istatistik, button)->click();
    // A reference and not a copy, so the wait below sees the boxes added while the event loop
    // runs.
    const auto& shown = desk.prompts().shown;
    // The workbook is written on a worker; its box comes once it is done.
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), box.isEmpty() ? 1 : 2, test::patience_ms);
    // The first entry is the save dialog, recorded with the file name it proposes.
    QCOMPARE(shown.value(0).kind + u' ' + shown.value(0).title + u' ' + shown.value(0).text,
             QStringLiteral("save Kaydet ") + proposed);
    QStringList after;
    for (qsizetype i = 1; i < shown.size(); ++i)
        after << shown[i].kind + u' ' + shown[i].title + QStringLiteral(": ") + shown[i].text;
    QCOMPARE(after.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QVERIFY2(after[0].startsWith(box), qPrintable(after[0]));
    const bool saved = box.startsWith(QStringLiteral("information"));
    // After a cancelled or failed export the folder must be empty, with no half-written file left
    // behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), saved ? QStringList{file} : QStringList());
    if (saved)
        QCOMPARE(read_xlsx(dir.filePath(file)).value(0).name, "Sheet1");
}

void TstReportsDesk::the_loan_history_takes_the_pickers_range() {
    ReportsDesk desk;
    AnaPencere& w = desk.window();
    QTemporaryDir dir;
    desk.prompts().save_path = dir.filePath(QStringLiteral("odunc.xlsx"));
    w.rapor_excel_odunc_buton->click();
    // The untouched pickers span the month up to the fixed day, and the proposed name carries both
    // dates.
    QCOMPARE(desk.prompts().shown.value(0).text, "OduncGecmisi_2025-02-05_2025-03-05.xlsx");
    // The click returns while the worker writes: the window's event loop brings the box.
    QCOMPARE(desk.prompts().shown.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(desk.prompts().shown.size(), 2, test::patience_ms);
    // Loans borrowed on either picked day are in; the one before and the ones after are not.
    w.date_baslangic->setDate(QDate(2025, 2, 25));
    // Loans 2 and 3 were borrowed on exactly these two days, so a range that left out either end
    // would lose one of them.
    w.date_bitis->setDate(QDate(2025, 3, 1));
    w.rapor_excel_odunc_buton->click();
    // Each export adds two entries, the save dialog and its result, so the second export takes
    // places 2 and 3.
    QCOMPARE(desk.prompts().shown.value(2).text, "OduncGecmisi_2025-02-25_2025-03-01.xlsx");
    QTRY_COMPARE_WITH_TIMEOUT(desk.prompts().shown.size(), 4, test::patience_ms);
    QCOMPARE(desk.prompts().shown.value(3).text, "Seçili tarih aralığındaki veriler başarıyla kaydedildi.");
    QStringList loan_ids;
    // The first row holds the headings. Both exports went to the same path, so this reads what the
    // second one wrote over the first.
    for (const QStringList& row : read_xlsx(desk.prompts().save_path).value(0).rows.mid(1))
        loan_ids << row.value(0);
    // The latest loan comes first: 1 March before 25 February.
    QCOMPARE(loan_ids, (QStringList{"n:3", "n:2"}));
}

void TstReportsDesk::the_discipline_log_button_opens_the_log() {
    ReportsDesk desk;
    button_named(desk.window().page_istatistik, "Tüm Disiplin Loglarını Görüntüle / Dışa Aktar")->click();
    // The ledger is read on the window's worker first.
    QTRY_COMPARE_WITH_TIMEOUT(desk.prompts().shown.size(), 1, test::patience_ms);
    QCOMPARE(desk.prompts().shown[0].kind, "dialog");
    // The test checks only that the log opens; it shows up as a dialog and not as a message box.
    QCOMPARE(desk.prompts().shown[0].title, "Tüm Disiplin ve Ceza Geçmişi");
}

QTEST_MAIN(TstReportsDesk)
#include "tst_reports_desk.moc"
