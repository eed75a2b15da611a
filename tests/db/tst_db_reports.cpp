/*
 * Checks the lists, counts and exports a library's database manager reads, against a small
 * hand-filled school whose expected rows are written out in full. The clock is fixed, the file
 * opened and the school inserted once before the tests, which then share that data; the one test
 * that updates it rolls its change back. Tests that need other rows, or a closed connection, open
 * a temporary database of their own. Data rows name a list by a short text, lists() turns that
 * into a call, and the result is compared as cells joined by "|". The last tests read on other
 * threads, through connections separate from the manager's.
 */
#include "core/clock.h"
#include "core/output.h"
#include "db/report_reads.h"
#include "support/circulation_rows.h"
#include "support/export_rows.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QThread>
#include <QtTest>

#include <functional>
#include <thread>

using namespace test;

namespace {

using List = std::function<sql::Rows(DatabaseManager&)>;

// The lists by a short name a data row can carry.
const QHash<QString, List>& lists() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The keys have to match the names in the data rows exactly: value() gives an empty
    // function for an unknown key, and calling that throws std::bad_function_call.
    static const QHash<QString, List> all{
        {"reservations",
         [](DatabaseManager& db) {
             return db.get_all_reservations();
         }},
        {"overdue",
         [](DatabaseManager& db) {
             return db.get_overdue_books();
         }},
        {"on loan",
         [](DatabaseManager& db) {
             return db.get_active_loans_list();
         }},
        {"due today",
         [](DatabaseManager& db) {
             return db.get_books_due_today_list();
         }},
        {"reminders",
         [](DatabaseManager& db) {
             return db.get_whatsapp_list();
         }},
        {"export of one day",
         [](DatabaseManager& db) {
             // The export hands its rows to a sink instead of returning them; export_rows supplies
             // the sink and gathers what arrives. Both bounds are the same day, so with the school
             // below just loan 2, lent on 2024-05-02, comes through.
             return export_rows([&](const ExportReading::Sink& sink) {
                        db.export_reading().loans("2024-05-02", "2024-05-02", sink);
                    })
                 .rows;
         }},
        {"classes",
         [](DatabaseManager& db) {
             return db.get_stats_by_class();
         }},
        {"months",
         [](DatabaseManager& db) {
             return db.get_monthly_reading_trend();
         }},
        {"categories",
         [](DatabaseManager& db) {
             return db.get_category_distribution();
         }},
        {"most read",
         [](DatabaseManager& db) {
             return db.get_most_read_books();
         }},
        {"most read 2",
         [](DatabaseManager& db) {
             // The school has four groups of titles, and the call without a limit returns them
             // all, so this entry is the one that shows the cut.
             return db.get_most_read_books(2);
         }},
        {"books of student 1",
         [](DatabaseManager& db) {
             return db.get_books_borrowed_by_student(1);
         }},
        {"categories of student 1",
         [](DatabaseManager& db) {
             return db.get_categories_borrowed_by_student(1);
         }},
        {"categories of student 2",
         [](DatabaseManager& db) {
             // Student 2 borrowed K3, whose category is an empty text, and K6, so this entry
             // covers the empty category that student 1 does not have.
             return db.get_categories_borrowed_by_student(2);
         }},
    };
    return all;
}

// The named columns of each row, joined by "|": reads the rows the way the dashboard does.
QStringList pick(const sql::Rows& rows, const QStringList& names) {
    // Cells are looked up by name and come out in the order of names, whatever order the row has
    // them in. Passing a subset leaves the other columns out of the comparison.
    QStringList out;
    for (const sql::Row& row : rows) {
        QStringList cells;
        // A null cell is rendered as <null> and an empty text as nothing between the bars, so the
        // two stay apart in the expected strings: "4|Deniz|Ak|<null>" is a pupil without a class,
        // "|1" an empty group that counts one.
        for (const QString& name : names)
            cells.append(render(row[name]));
        out.append(cells.join(u'|'));
    }
    return out;
}

} // namespace

// Holds the filled school for the tests that share it. Members are destroyed in reverse order of
// declaration, so the manager goes first, then the temporary database it was opened from, and the
// fixed clock last; moving db_ above temp_ would turn that round.
class TestDbReports : public QObject {
    Q_OBJECT

    std::unique_ptr<core::ScopedClock> clock_;
    TempDatabase temp_;
    std::unique_ptr<DatabaseManager> db_;

    // Today is 2024-05-15. Loans 1, 2 and 10 are due yesterday or today, loan 3 tomorrow; loan 9
    // names a student that does not exist (left from a file written without foreign keys).
    void build_school() {
        // Students and copies go in before the loans that point at them, because foreign keys are
        // enforced for every loan but number 9. The expected rows of many tests are counted from
        // these inserts, so a changed day, name or category here has to be followed through all of
        // them.
        DatabaseManager& db = *db_;
        insert(db, StudentRow{1, "Ali", "Yılmaz", "9-A", "Aktif", "05551112233"});
        // No school number is passed for a student, yet the export test expects 102 for this one,
        // so the insert supplies it.
        insert(db, StudentRow{2, "Ayşe", "Kaya", "10-A"});
        // Archived, but holding loan 3 and once holding loan 7. The list of open loans shows him,
        // while the count by class leaves him out: 9-A counts 3, the loans 1, 4 and 8 of student
        // 1, and not 5.
        insert(db, StudentRow{3, "Can", "Demir", "9-A", "Arsiv"});
        // A null class here and an empty one for the next student must stay two groups: the null
        // class counts loans 5 and 10, the empty one loan 6.
        insert(db, StudentRow{4, "Deniz", "Ak", QVariant()});
        insert(db, StudentRow{5, "Ece", "Su", ""});

        insert(db, CopyRow{"K1", "111", "Suç ve Ceza", "Dostoyevski", "Roman"});
        // The same book as K1 with a trailing blank in the title and a small letter in the author.
        // The ranking counts the two together, loans 1 and 7 of K1 and loan 4 of K2 making 3,
        // while the reservation list shows both spellings.
        insert(db, CopyRow{"K2", "111", "Suç ve Ceza ", "dostoyevski", "Roman"});
        insert(db, CopyRow{"K3", "222", "abc", "X", ""});
        // Differs from K3 in case, blanks and ISBN, and still shares its group in the ranking:
        // loans 2 and 9 of K3 with loans 5 and 10 of K4 make 4. The empty category of K3 and the
        // null one of K4 are both left out of the distribution of categories.
        insert(db, CopyRow{"K4", "333", "ABC ", "x ", QVariant()});
        // Two categories in one text count as one category of that name, not as one each for Roman
        // and Klasik.
        insert(db, CopyRow{"K5", "444", "Çalıkuşu", "Reşat", "Roman, Klasik"});
        insert(db, CopyRow{"K6", "445", "çalıkuşu", "Reşat", "Klasik"});

        // The values are loan, copy, student, day lent, day due and, where given, day returned. A
        // loan without the last one is still open.
        insert(db, LoanRow{1, "K1", 1, "2024-05-01", "2024-05-14"});
        insert(db, LoanRow{2, "K3", 2, "2024-05-02", "2024-05-15"});
        insert(db, LoanRow{3, "K5", 3, "2024-05-03", "2024-05-16"});
        insert(db, LoanRow{4, "K2", 1, "2024-05-08", "2024-05-22", "2024-05-08"});
        insert(db, LoanRow{5, "K4", 4, "2024-04-10", "2024-04-24", "2024-04-20"});
        // The lending day is in a form SQLite's date functions cannot read, so its month is null.
        // Compared as text it starts with "1" and so sorts before every day that starts with
        // "2024", which puts it last in newest-first lists.
        insert(db, LoanRow{6, "K6", 5, "15.03.2024", "29.03.2024", "2024-03-20"});
        insert(db, LoanRow{7, "K1", 3, "2024-03-01", "2024-03-15", "2024-03-10"});
        insert(db, LoanRow{8, "K6", 1, "2024-05-10", "2024-05-13"});
        test::raw_conn(db).execute("PRAGMA foreign_keys = OFF");
        // Lists that show the borrower drop this loan, since there is no student 99 to join.
        // Counts that need no student keep it: the month 2024-05 has 8 loans, numbers 1, 2, 3, 4,
        // 8, 9, 10 and 11.
        insert(db, LoanRow{9, "K3", 99, "2024-05-14", "2024-05-28"});
        test::raw_conn(db).execute("PRAGMA foreign_keys = ON");
        insert(db, LoanRow{10, "K4", 4, "2024-05-05", "2024-05-15"});
        // Due today like loans 2 and 10 but already returned, so a list that looked at the due day
        // alone would show one row too many.
        insert(db, LoanRow{11, "K6", 2, "2024-05-06", "2024-05-15", "2024-05-09"});

        insert(db, ReservationRow{1, "111", 2, "2024-05-05"});
        // No copy has this ISBN, so the reservation has no title to show and must be missing from
        // the list. Reservation 4 is missing for another reason: its state is no longer a waiting
        // one.
        insert(db, ReservationRow{2, "999", 1, "2024-05-04"});
        insert(db, ReservationRow{3, "222", 4, "2024-05-01"});
        insert(db, ReservationRow{4, "222", 1, "2024-05-02", "Tamamlandi"});
    }

private slots:
    // Qt Test runs this slot once, before the first test. Whatever a test leaves changed in the
    // school would therefore be seen by the tests after it.
    void initTestCase() {
        // Set before the file is opened, so that whatever asks this clock while opening or filling
        // sees the same day as the tests. Overdue, due today and new loans all depend on
        // 2024-05-15 being today.
        clock_ = std::make_unique<core::ScopedClock>(
            std::make_shared<core::FixedClock>(QDateTime(QDate(2024, 5, 15), QTime(9, 0))));
        db_ = temp_.open();
        build_school();
    }

    // Each data row names a list, gives its full set of columns in order, and then its rows as
    // joined cells. The order of the rows is part of what is checked.
    void lists_give_their_rows_in_order_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("rows");

        // A waiting reservation comes once per title of its ISBN, and not at all without a copy.
        QTest::newRow("reservations")
            << "reservations" << QStringList{"kitap_adi", "isbn", "ad", "soyad", "sinif", "tarih", "durum"}
            << QStringList{"abc|222|Deniz|Ak|<null>|2024-05-01|Bekliyor",
                           "Suç ve Ceza|111|Ayşe|Kaya|10-A|2024-05-05|Bekliyor",
                           "Suç ve Ceza |111|Ayşe|Kaya|10-A|2024-05-05|Bekliyor"};
        // Loans 8 and 1 are open and due on the 13th and 14th, the earlier day first. Loans 2 and
        // 10 are due today and do not count as overdue yet.
        QTest::newRow("overdue: due before today")
            << "overdue" << QStringList{"ad", "soyad", "sinif", "kitap_adi", "son_teslim_tarihi"}
            << QStringList{"Ali|Yılmaz|9-A|çalıkuşu|2024-05-13", "Ali|Yılmaz|9-A|Suç ve Ceza|2024-05-14"};
        // Ordered by due day, with loan 2 ahead of loan 10 on the 15th. Loan 9 is open as well,
        // but has no student and so no row.
        QTest::newRow("on loan: every open loan, archived students too")
            << "on loan"
            << QStringList{"kitap_adi", "ad", "soyad", "sinif", "alis_tarihi", "son_teslim_tarihi"}
            << QStringList{"çalıkuşu|Ali|Yılmaz|9-A|2024-05-10|2024-05-13",
                           "Suç ve Ceza|Ali|Yılmaz|9-A|2024-05-01|2024-05-14",
                           "abc|Ayşe|Kaya|10-A|2024-05-02|2024-05-15",
                           "ABC |Deniz|Ak|<null>|2024-05-05|2024-05-15",
                           "Çalıkuşu|Can|Demir|9-A|2024-05-03|2024-05-16"};
        // The null class sorts first, so Deniz comes before Ayşe here, the reverse of their order
        // in the list of open loans.
        QTest::newRow("due today: open ones only, by class and name")
            << "due today"
            << QStringList{"kitap_adi", "ad", "soyad", "sinif", "alis_tarihi", "son_teslim_tarihi"}
            << QStringList{"ABC |Deniz|Ak|<null>|2024-05-05|2024-05-15",
                           "abc|Ayşe|Kaya|10-A|2024-05-02|2024-05-15"};
        // Ali holds two late books and gets two rows. A missing phone number does not drop a row,
        // it comes as null. On the same due day the pupil without a class again comes first.
        QTest::newRow("reminders: due by today, one row per loan")
            << "reminders"
            << QStringList{"ogrenci_id",       "ad", "soyad", "sinif", "veli_telefon", "kitap_adi",
                           "son_teslim_tarihi"}
            << QStringList{"1|Ali|Yılmaz|9-A|05551112233|çalıkuşu|2024-05-13",
                           "1|Ali|Yılmaz|9-A|05551112233|Suç ve Ceza|2024-05-14",
                           "4|Deniz|Ak|<null>|<null>|ABC |2024-05-15",
                           "2|Ayşe|Kaya|10-A|<null>|abc|2024-05-15"};
        // Loan 2 is still open, so the day of return comes as null.
        QTest::newRow("export")
            << "export of one day"
            << QStringList{"islem_id",     "kitap_id", "kitap_adi", "isbn",        "okul_no",
                           "ad",           "soyad",    "sinif",     "alis_tarihi", "son_teslim_tarihi",
                           "teslim_tarihi"}
            << QStringList{"2|K3|abc|222|102|Ayşe|Kaya|10-A|2024-05-02|2024-05-15|<null>"};
        // Null and empty classes are groups of their own; archived students are not counted.
        QTest::newRow("classes") << "classes" << QStringList{"sinif", "toplam_odunc"}
                                 << QStringList{"9-A|3", "<null>|2", "10-A|2", "|1"};
        // A lending day the engine cannot read as a date falls into a null month, first.
        QTest::newRow("months") << "months" << QStringList{"ay", "adet"}
                                << QStringList{"<null>|1", "2024-03|1", "2024-04|1", "2024-05|8"};
        // This counts copies, not loans: K1 and K2 are Roman, K6 is Klasik and K5 has its combined
        // text. The most lent book, abc, has no category and adds nothing.
        QTest::newRow("categories of copies") << "categories" << QStringList{"kategori", "adet"}
                                              << QStringList{"Roman|2", "Klasik|1", "Roman, Klasik|1"};
        // Titles and authors group across blanks and ASCII case, not across Ç and ç; a group
        // shows its first loan's copy.
        QTest::newRow("most read") << "most read" << QStringList{"kitap_adi", "yazar", "toplam"}
                                   << QStringList{"abc|X|4", "Suç ve Ceza|Dostoyevski|3", "çalıkuşu|Reşat|3",
                                                  "Çalıkuşu|Reşat|1"};
        // The second and third groups both count 3, so cutting after two rows also checks which of
        // the tied groups stands first.
        QTest::newRow("most read, limited") << "most read 2" << QStringList{"kitap_adi", "yazar", "toplam"}
                                            << QStringList{"abc|X|4", "Suç ve Ceza|Dostoyevski|3"};
        // Loans 8, 4 and 1 of the student, newest lending first. Titles and authors are shown as
        // each copy has them, with the blank and the small letter of K2.
        QTest::newRow("books of a student")
            << "books of student 1" << QStringList{"kitap_adi", "yazar", "alis_tarihi", "teslim_tarihi"}
            << QStringList{"çalıkuşu|Reşat|2024-05-10|<null>",
                           "Suç ve Ceza |dostoyevski|2024-05-08|2024-05-08",
                           "Suç ve Ceza|Dostoyevski|2024-05-01|<null>"};
        // One count per loan: K1 and K2 give Roman 2, K6 gives Klasik 1.
        QTest::newRow("categories of a student")
            << "categories of student 1" << QStringList{"kategori", "sayi"}
            << QStringList{"Roman|2", "Klasik|1"};
        // For a single student the empty category is kept as a group, unlike in the distribution
        // over all copies.
        QTest::newRow("empty category of a student")
            << "categories of student 2" << QStringList{"kategori", "sayi"} << QStringList{"|1", "Klasik|1"};
    }
    // Fetches the list by its name and compares it three ways: whole rows as they stand, the
    // column names in order, and the cells found by name.
    void lists_give_their_rows_in_order() {
        QFETCH(QString, list);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, rows);
        const sql::Rows result = lists().value(list)(*db_);
        QCOMPARE(render(result), rows);
        // value(0) gives a default row if the list is empty, where an index would be out of range.
        // The names matter because the readers look cells up by them.
        QCOMPARE(result.value(0).names(), columns);
        QCOMPARE(pick(result, columns), rows);
    }

    void months_count_every_stored_form_of_a_day() {
        // Days as the engine may hold them: texts with a time or blanks, day numbers as integers
        // and reals (one of them given as text), a blob, and texts that are no day at all.
        TempDatabase other;
        auto db = other.open();
        // Day numbers are Julian days, which change at noon: 2460431.5 is midnight at the start of
        // 2024-05-01, 2460432 is noon of that day, and 2460463.25 is 18:00 on 2024-06-01. SQLite
        // takes blanks after a day but not before it, so the text with leading blanks joins the
        // three texts that are no day, and the null month counts 4.
        const QVariantList days{"2024-05-01",
                                "2024-05-01",
                                "2024-05-01 10:00:00",
                                2460431.5,
                                qint64(2460432),
                                "2460432",
                                "2460432.0",
                                "kırk",
                                "",
                                "2024-13-01",
                                "2024-04-30T23:59",
                                QByteArray("2024-06-01"),
                                "  2024-06-02",
                                "2024-06-02 ",
                                2460463.25};
        // The loans name neither copy nor student. Those columns stay null, which a foreign key
        // lets pass, so the months can be counted without any other rows.
        for (const QVariant& day : days)
            test::raw_conn(*db).execute(
                "INSERT INTO Odunc_Islemleri (alis_tarihi, son_teslim_tarihi) VALUES (?, '2024-07-01')",
                {day});
        test::raw_conn(*db).commit();
        const sql::Rows months = db->get_monthly_reading_trend();
        QCOMPARE(render(months), (QStringList{"<null>|4", "2024-04|1", "2024-05|7", "2024-06|3"}));
        // The rendered text looks the same for any integer type, so the type is checked by itself:
        // each count has to arrive as a 64-bit integer.
        for (const sql::Row& month : months)
            QCOMPARE(month[u"adet"].metaType(), QMetaType::fromType<qint64>());
    }

    // Loans 2 and 10; loan 11 is due the same day but was returned.
    void due_today_counts_open_loans_only() { QCOMPARE(db_->get_books_due_today(), 2); }

    void recent_transactions_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("events");
        // Every loan with a student gives a lending, and a returned one a second event on its day
        // of return: ten lendings and five returns make 15. Where both fall on one day, as for
        // loan 4, the return stands first. Days are ordered as text, so 15.03.2024 comes last.
        const QStringList all{
            "2024-05-10|Ödünç Verildi|8", "2024-05-09|İade Alındı|11",   "2024-05-08|İade Alındı|4",
            "2024-05-08|Ödünç Verildi|4", "2024-05-06|Ödünç Verildi|11", "2024-05-05|Ödünç Verildi|10",
            "2024-05-03|Ödünç Verildi|3", "2024-05-02|Ödünç Verildi|2",  "2024-05-01|Ödünç Verildi|1",
            "2024-04-20|İade Alındı|5",   "2024-04-10|Ödünç Verildi|5",  "2024-03-20|İade Alındı|6",
            "2024-03-10|İade Alındı|7",   "2024-03-01|Ödünç Verildi|7",  "15.03.2024|Ödünç Verildi|6",
        };
        // The newest lending names a missing student: it must not cost the list a row.
        QTest::newRow("one") << 1 << all.mid(0, 1);
        QTest::newRow("dashboard's ten") << 10 << all.mid(0, 10);
        // A limit above the 15 events gives them all and no filler rows.
        QTest::newRow("more than there are") << 20 << all;
    }
    void recent_transactions() {
        QFETCH(int, limit);
        QFETCH(QStringList, events);
        const sql::Rows rows = db_->get_recent_transactions(limit);
        // _sid carries the number of the loan, which ties a lending and its return together in the
        // expected strings.
        QCOMPARE(pick(rows, {"tarih", "durum", "_sid"}), events);
        QCOMPARE(rows.value(0).names(),
                 (QStringList{"kitap_adi", "ad", "soyad", "sinif", "tarih", "durum", "_sid"}));
        // The newest event is the lending of loan 8 at every limit, so one full row can be checked
        // in each run, with the title and the pupil that the strings above leave out.
        QCOMPARE(render(rows.mid(0, 1)), QStringList{"çalıkuşu|Ali|Yılmaz|9-A|2024-05-10|Ödünç Verildi|8"});
    }

    // The school has 15 events, so a size of ten comes from the default limit and not from a lack
    // of rows.
    void recent_transactions_default_to_ten() { QCOMPARE(db_->get_recent_transactions().size(), 10); }

    // Here the loan is made and closed through the manager, which takes the day from the fixed
    // clock: both events fall on 2024-05-15 and the return must still stand above the lending.
    // There are four events in all, so a limit of 3 drops the lending of loan 1.
    void same_day_lending_and_return_give_two_events() {
        TempDatabase other;
        auto db = other.open();
        insert(*db, StudentRow{1, "Ali", "Yılmaz", "9-A"});
        insert(*db, CopyRow{"K1", "111", "Suç ve Ceza"});
        insert(*db, LoanRow{1, "K1", 1, "2024-05-01", "2024-05-10", "2024-05-09"});
        QVERIFY(db->checkout_book("K1", 1, "2024-05-30").is_true);
        QVERIFY(db->return_book("K1").is_true);
        QCOMPARE(render(db->get_recent_transactions(3)),
                 (QStringList{"Suç ve Ceza|Ali|Yılmaz|9-A|2024-05-15|İade Alındı|2",
                              "Suç ve Ceza|Ali|Yılmaz|9-A|2024-05-15|Ödünç Verildi|2",
                              "Suç ve Ceza|Ali|Yılmaz|9-A|2024-05-09|İade Alındı|1"}));
    }

    void a_loan_closed_by_a_loss_is_listed_as_lost() {
        TempDatabase other;
        auto db = other.open();
        insert(*db, StudentRow{1, "Ali", "Yılmaz", "9-A"});
        insert(*db, CopyRow{"K1", "111", "Suç ve Ceza"});
        insert(*db, CopyRow{"K2", "222", "Nutuk"});
        // Three loans to tell apart: an earlier one of the same copy that ended in a return, the
        // one open when the copy is lost, and one of another copy.
        insert(*db, LoanRow{1, "K1", 1, "2024-05-01", "2024-05-10", "2024-05-09"});
        insert(*db, LoanRow{2, "K1", 1, "2024-05-11", "2024-05-20"});
        insert(*db, LoanRow{3, "K2", 1, "2024-05-12", "2024-05-20", "2024-05-14"});
        // The copy marked lost while lent: its loan closed on that day.
        QVERIFY(db->update_book_status("K1", STATUS_KAYIP).is_true);
        // The copy already has its lost state when the loan is closed. The closing event of loan 2
        // is then listed as Kayıp, while loan 1 keeps its return although it belongs to the same
        // lost copy.
        QVERIFY(db->close_loan("K1", "2024-05-15").is_true);
        // Its earlier loan was a return, and so is a loan of another copy.
        QCOMPARE(pick(db->get_recent_transactions(10), {"tarih", "durum", "_sid"}),
                 (QStringList{"2024-05-15|Kayıp|2", "2024-05-14|İade Alındı|3", "2024-05-12|Ödünç Verildi|3",
                              "2024-05-11|Ödünç Verildi|2", "2024-05-09|İade Alındı|1",
                              "2024-05-01|Ödünç Verildi|1"}));
    }

    // The rows come newest lending first. Where the count is one higher than the number of ids,
    // the extra loan is number 9, lent on 2024-05-14.
    void export_bounds_are_inclusive_and_optional_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<qint64>("counted"); // a loan naming a missing pupil is counted, not listed
        // Days compare as text: an unreadable lending day sorts before every year.
        QTest::newRow("no bounds") << QString() << QString()
                                   << QStringList{"8", "4", "11", "10", "3", "2", "1", "5", "7", "6"}
                                   << qint64(11);
        // An empty text has to mean the same as a null one, no bound, and not a day that sorts
        // before all others.
        QTest::newRow("empty bounds")
            << ""
            << "" << QStringList{"8", "4", "11", "10", "3", "2", "1", "5", "7", "6"} << qint64(11);
        // The lending of loan 10 falls on the bound itself and is kept. The count of 5 is the four
        // ids and loan 9.
        QTest::newRow("start only") << "2024-05-05"
                                    << "" << QStringList{"8", "4", "11", "10"} << qint64(5);
        // Loan 6 passes, since "15.03.2024" sorts before "2024-05-02" as text. Loan 9 was lent
        // after the bound, so count and ids agree.
        QTest::newRow("end only") << ""
                                  << "2024-05-02" << QStringList{"2", "1", "5", "7", "6"} << qint64(5);
        // Loan 3 was lent on the first day and loan 4 on the last, so both ends are seen to be
        // included.
        QTest::newRow("both") << "2024-05-03"
                              << "2024-05-08" << QStringList{"4", "11", "10", "3"} << qint64(4);
    }
    void export_bounds_are_inclusive_and_optional() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, ids);
        QFETCH(qint64, counted);
        const ExportRows read = export_rows(
            [&](const ExportReading::Sink& sink) { db_->export_reading().loans(start, end, sink); });
        QCOMPARE(pick(read.rows, {"islem_id"}), ids);
        QCOMPARE(read.announced, counted);
    }

    // The sink is a pair of callbacks, one given the total and one given each row, whose answer
    // says whether to go on.
    void an_export_read_stops_when_told() {
        qint64 announced = 0;
        QStringList ids;
        db_->export_reading().loans({}, {},
                                    {[&](qint64 total) { announced = total; },
                                     [&](const sql::Row& row) {
                                         ids << row[u"islem_id"].toString();
                                         // At the third id this is 3 < 3, false, and the read has
                                         // to end there. The total stays 11, as it counts the
                                         // loans of the period and not the rows delivered.
                                         return ids.size() < 3;
                                     }});
        QCOMPARE(ids, (QStringList{"8", "4", "11"}));
        QCOMPARE(announced, qint64(11));
    }

    // The reports that repeat a list of the window's give its rows in its order.
    void export_reads_give_the_lists_rows() {
        // A map is keyed by column name, so this comparison is blind to the order of the columns
        // but not to the order of the rows.
        const auto maps = [](const sql::Rows& rows) {
            QList<QVariantMap> out;
            for (const sql::Row& row : rows)
                out << row.to_map();
            return out;
        };
        const ExportReading reading = db_->export_reading();
        const ExportRows reservations =
            export_rows([&](const ExportReading::Sink& sink) { reading.reservations(sink); });
        // Two empty lists would compare equal, so the rows have to be there first. For the
        // students more than one is asked for, as a single row has no order to compare.
        QVERIFY(!reservations.rows.isEmpty());
        QCOMPARE(maps(reservations.rows), maps(db_->get_all_reservations()));
        const ExportRows students =
            export_rows([&](const ExportReading::Sink& sink) { reading.students(sink); });
        QVERIFY(students.rows.size() > 1);
        QCOMPARE(maps(students.rows), maps(db_->get_all_students()));
        QCOMPARE(students.announced, qint64(students.rows.size()));
    }

    // Each read is a connection of its own, on the thread that reads: the window's connection, in
    // the middle of a change, is neither used nor waited for, and the change is not read.
    void an_export_read_reaches_the_file_on_its_own_thread() {
        // Left uncommitted on purpose. Had the export read it, loan 10 would be the newest lending
        // and stand first in the ids instead of last; it lies after the start bound either way.
        raw_conn(*db_).execute(QStringLiteral("UPDATE Odunc_Islemleri SET alis_tarihi = '2024-06-01'"
                                              " WHERE islem_id = 10"));
        QStringList ids;
        // An exception that leaves the function of a std::thread ends the whole program, so the
        // reader turns it into a text that is compared after the join.
        QString failure;
        std::thread reader([&] {
            try {
                db_->export_reading().loans("2024-05-05", {}, {{}, [&](const sql::Row& row) {
                                                                   ids << row[u"islem_id"].toString();
                                                                   return true;
                                                               }});
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        });
        // The ids and the failure text are written by the other thread without a lock, so they may
        // be read once it has been joined and not before.
        reader.join();
        // Comes before the comparisons, because a failing QCOMPARE returns from the test at once
        // and would leave the change pending for the tests that follow.
        raw_conn(*db_).rollback();
        QCOMPARE(failure, QString());
        QCOMPARE(ids, (QStringList{"8", "4", "11", "10"}));
    }

    // The two chart reads catch a failure themselves, print one line and return no rows.
    void chart_queries_report_failures_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("printed");
        QTest::newRow("months") << "months"
                                << "Aylık trend çekme hatası: Cannot operate on a closed database.";
        QTest::newRow("categories") << "categories"
                                    << "Kategori dağılımı çekme hatası: Cannot operate on a closed database.";
    }
    void chart_queries_report_failures() {
        QFETCH(QString, list);
        QFETCH(QString, printed);
        TempDatabase other;
        auto db = other.open();
        // Closing the connection under the manager makes its next read fail at once, without any
        // damage to the file. The capture starts after it, so the printed lines come from the read
        // alone.
        test::raw_conn(*db).close();
        core::OutputCapture output;
        QVERIFY(lists().value(list)(*db).isEmpty());
        QCOMPARE(output.printed(), QStringList{printed});
    }

    // A chart read stopped because its rows are no longer wanted is not printed as a failure of
    // the read: it goes on up to the worker that stopped it.
    void stopped_chart_reads_are_no_failures_data() {
        QTest::addColumn<int>("read");
        QTest::newRow("months") << 0;
        QTest::newRow("categories") << 1;
    }
    // Calls the reads directly on a worker's connection, not through the manager, and expects the
    // stop to arrive here as an exception with nothing printed.
    void stopped_chart_reads_are_no_failures() {
        QFETCH(int, read);
        TempDatabase other;
        auto db = other.open();
        sql::Connection& conn = test::raw_conn(*db);
        // Enough rows that each read takes many thousand steps of the engine.
        const QString numbers =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 3000) ");
        // The 3000 copies are spread over 40 categories by i % 40, so the read has real grouping
        // to do.
        conn.execute(numbers +
                     QStringLiteral("INSERT INTO Kitaplar (kitap_id, kitap_adi, durum, kategori) "
                                    "SELECT 'K' || i, 'Kitap', 'Rafta', 'Roman ' || (i % 40) FROM n"));
        // The lending days run from 2024-01-01 to 299 days later, in October, so the trend covers
        // many months. Each loan names the copy of the same number.
        conn.execute(numbers + QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, alis_tarihi, "
                                              "son_teslim_tarihi) SELECT 'K' || i, date('2024-01-01', '+' || "
                                              "(i % 300) || ' days'), '2024-12-31' FROM n"));
        // The reader below is a connection of its own and would not see rows that are still
        // uncommitted.
        conn.commit();
        sql::Connection reader = db->reader_opener()();
        // The condition is true from the start, so the first time it is asked during a statement
        // the statement is stopped. It has to be set before the read begins.
        reader.stop_statements_when([] { return true; });
        core::OutputCapture output;
        try {
            read == 0 ? report_reads::monthly_reading_trend(reader)
                      : report_reads::category_distribution(reader);
            // Reached just when the read came back with rows. Without it, a stop that did nothing
            // would pass unnoticed.
            QFAIL("the stopped read answered");
        } catch (const sql::Error& e) {
            // The error of a stop is told apart from a true failure by this flag; any other
            // database error must not pass for a stop.
            QVERIFY(e.is_stop());
        }
        QCOMPARE(output.printed(), QStringList());
    }

    // The counterpart of the chart reads: on the same closed connection the overdue list throws,
    // so an empty result is not mistaken for a day without late books.
    void other_lists_leave_failures_to_the_caller() {
        TempDatabase other;
        auto db = other.open();
        test::raw_conn(*db).close();
        QVERIFY_THROWS_EXCEPTION(sql::Error, db->get_overdue_books());
    }

    // A worker's reader, opened on a thread of its own, reads the rows the manager's own
    // connection reads, and refuses to write.
    void a_reader_on_another_thread_reads_what_the_manager_reads() {
        // Turns rows into plain maps that can be compared by value once they have crossed from one
        // thread to the other.
        const auto rows_of = [](const sql::Rows& rows) {
            QList<QVariantMap> maps;
            for (const sql::Row& row : rows)
                maps.append(row.to_map());
            return maps;
        };
        QList<QList<QVariantMap>> read;
        bool write_refused = false;
        // The opener is fetched from the manager here, while the lambda is being built, and called
        // on the worker. The connection is therefore opened, used and closed on one thread, and
        // the worker does not touch the manager itself.
        std::unique_ptr<QThread> worker(QThread::create([&, open = db_->reader_opener()] {
            sql::Connection reader = open();
            read = {rows_of(report_reads::stats_by_class(reader)),
                    rows_of(report_reads::monthly_reading_trend(reader)),
                    rows_of(report_reads::category_distribution(reader)),
                    rows_of(report_reads::most_read_books(reader, 3)),
                    rows_of(report_reads::waiting_reservations(reader))};
            try {
                reader.execute(QStringLiteral("DELETE FROM Rezervasyonlar"));
            } catch (const sql::Error&) {
                // Set by the worker and checked after the wait, so that a write that went through
                // fails the test and is not lost in the thread.
                write_refused = true;
            }
        }));
        worker->start();
        // The wait is bounded, so a reader that hangs fails the test instead of blocking it. The
        // results may be read once it has returned true.
        QVERIFY(worker->wait(QDeadlineTimer(test::patience)));
        QCOMPARE(read, (QList<QList<QVariantMap>>{
                           rows_of(db_->get_stats_by_class()), rows_of(db_->get_monthly_reading_trend()),
                           rows_of(db_->get_category_distribution()), rows_of(db_->get_most_read_books(3)),
                           rows_of(db_->get_all_reservations())}));
        QVERIFY(!read.first().isEmpty());
        QVERIFY(write_refused);
        // The three waiting rows are still there, so the refused DELETE changed nothing in the
        // shared school.
        QCOMPARE(db_->get_all_reservations().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestDbReports)
#include "tst_db_reports.moc"
