/*
 * Exercises lending, returning, renewing and reserving through DatabaseManager and compares the
 * stored rows, as text, with exact expected ones. The clock is fixed once for the whole class, so
 * dates taken from today are known in advance. Before each test init builds a fresh database with
 * two students and three copies, and cleanup drops it. Tests add rows with insert, call the
 * manager, then read the tables back through loans, reservations and copy_state. Many also check
 * that no transaction was left open, after success as well as after failure.
 */
#include "core/clock.h"
#include "core/output.h"
#include "support/circulation_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QtTest>

using namespace test;

namespace {

// What create_reservation answers while the student still has a waiting reservation for the same
// ISBN text.
const QString duplicate_reservation =
    QStringLiteral("Bu öğrencinin bu kitap için zaten aktif rezervasyonu var.");

} // namespace

class TestDbLoans : public QObject {
    Q_OBJECT

    std::unique_ptr<core::ScopedClock> clock_;
    // Declared before db_, so db_ is destroyed first even if cleanup did not run.
    std::unique_ptr<TempDatabase> temp_;
    std::unique_ptr<DatabaseManager> db_;

    // A kitap_id that matches no row gives an empty string, not a failure, so a mistyped id shows
    // up only in the comparison.
    QString copy_state(const QString& kitap_id) {
        return query(*db_, QStringLiteral("SELECT durum FROM Kitaplar WHERE kitap_id = ?"), {kitap_id})
            .value(0);
    }
    // One string per loan, columns joined by '|' and NULL written as <null>. The order by islem_id
    // is needed because the tests compare the whole list, position by position.
    QStringList loans() {
        return query(*db_,
                     QStringLiteral("SELECT islem_id, kitap_id, ogrenci_id, alis_tarihi, son_teslim_tarihi, "
                                    "teslim_tarihi, uzatma_sayisi, oyunlastirma_sezonu "
                                    "FROM Odunc_Islemleri ORDER BY islem_id"));
    }
    QStringList reservations() {
        return query(*db_, QStringLiteral("SELECT rez_id, isbn, ogrenci_id, tarih, durum FROM Rezervasyonlar "
                                          "ORDER BY rez_id"));
    }
    // Changes only the state of the copy and writes no loan row, so a test can set the two apart.
    // The commit matters: an open transaction left here would disturb the later in_transaction
    // checks.
    void lent(const QString& kitap_id) {
        test::raw_conn(*db_).execute(QStringLiteral("UPDATE Kitaplar SET durum = ? WHERE kitap_id = ?"),
                                     {STATUS_ODUNC_VERILDI, kitap_id});
        test::raw_conn(*db_).commit();
    }

private slots:
    // Runs once, before the first test. Today is 2024-05-15 from here on: it is the lending day of
    // a checkout, the closing day of a return and the day of a new reservation.
    void initTestCase() {
        clock_ = std::make_unique<core::ScopedClock>(
            std::make_shared<core::FixedClock>(QDateTime(QDate(2024, 5, 15), QTime(10, 30))));
    }

    // Qt Test calls this before every test function and again for every data row, so ids such as
    // islem_id and rez_id start afresh each time.
    void init() {
        temp_ = std::make_unique<TempDatabase>();
        db_ = temp_->open();
        insert(*db_, StudentRow{1, QStringLiteral("Ali"), QStringLiteral("Yılmaz"), QStringLiteral("9-A")});
        insert(*db_, StudentRow{2, QStringLiteral("Ayşe"), QStringLiteral("Kaya"), QStringLiteral("10-A")});
        // The ISBNs of K1 and K3 differ by the hyphen alone, and K2 has none. The tests use this
        // to show that ISBNs are matched as plain text, without normalising.
        insert(*db_, CopyRow{QStringLiteral("K1"), QStringLiteral("978-1"), QStringLiteral("Kitap Bir")});
        insert(*db_, CopyRow{QStringLiteral("K2"), QVariant(), QStringLiteral("İsimsiz")});
        insert(*db_, CopyRow{QStringLiteral("K3"), QStringLiteral("9781"), QStringLiteral("Kitap Üç")});
    }

    // The manager goes first, because it holds the database that the TempDatabase provides.
    void cleanup() {
        db_.reset();
        temp_.reset();
    }

    void checkout_writes_loan_copy_state_and_borrowers_reservations() {
        // Student 1 is about to borrow K1, ISBN 978-1. Of these four reservations just the first
        // fits in ISBN, student and waiting state; each other one differs in a single point:
        // already completed, ISBN without hyphen, other student.
        insert(*db_, ReservationRow{1, QStringLiteral("978-1"), 1, QStringLiteral("2024-05-01")});
        insert(*db_, ReservationRow{2, QStringLiteral("978-1"), 1, QStringLiteral("2024-04-01"),
                                    QStringLiteral("Tamamlandi")});
        insert(*db_, ReservationRow{3, QStringLiteral("9781"), 1, QStringLiteral("2024-05-02")});
        insert(*db_, ReservationRow{4, QStringLiteral("978-1"), 2, QStringLiteral("2024-05-03")});

        const auto answer = db_->checkout_book(QStringLiteral("K1"), 1, QStringLiteral("2024-05-30"));
        QVERIFY(answer.is_true);
        QVERIFY(!test::raw_conn(*db_).in_transaction());
        // The lending day comes from the clock, the due day from the caller. The loan starts with
        // no return day, no renewals and season 1.
        QCOMPARE(loans(), QStringList{QStringLiteral("1|K1|1|2024-05-15|2024-05-30|<null>|0|1")});
        QCOMPARE(copy_state(QStringLiteral("K1")), STATUS_ODUNC_VERILDI);
        QCOMPARE(reservations(), (QStringList{
                                     QStringLiteral("1|978-1|1|2024-05-01|Tamamlandi"),
                                     QStringLiteral("2|978-1|1|2024-04-01|Tamamlandi"),
                                     QStringLiteral("3|9781|1|2024-05-02|Bekliyor"),
                                     QStringLiteral("4|978-1|2|2024-05-03|Bekliyor"),
                                 }));

        // A copy without an ISBN completes no reservation, not even of its borrower.
        const QStringList before = reservations();
        QVERIFY(db_->checkout_book(QStringLiteral("K2"), 2, QStringLiteral("2024-05-30")).is_true);
        QCOMPARE(reservations(), before);
    }

    // Each row breaks one foreign key of the loan: YOK is no copy, 99 is no student.
    void checkout_failure_changes_nothing_data() {
        QTest::addColumn<QString>("kitap_id");
        QTest::addColumn<qint64>("ogrenci_id");
        QTest::newRow("unknown copy") << QStringLiteral("YOK") << qint64(1);
        QTest::newRow("unknown student") << QStringLiteral("K1") << qint64(99);
    }
    // SQLite does not say which foreign key failed, so both rows expect the same text. Loan, copy
    // state and reservations must all be as before, which holds only if the checkout takes effect
    // as a whole or not at all.
    void checkout_failure_changes_nothing() {
        QFETCH(QString, kitap_id);
        QFETCH(qint64, ogrenci_id);
        insert(*db_, ReservationRow{1, QStringLiteral("978-1"), 1, QStringLiteral("2024-05-01")});
        const QStringList reservations_before = reservations();

        const auto answer = db_->checkout_book(kitap_id, ogrenci_id, QStringLiteral("2024-05-30"));
        QVERIFY(!answer.is_true);
        QCOMPARE(answer.text, QStringLiteral("Ödünç verme hatası: FOREIGN KEY constraint failed"));
        QVERIFY(!test::raw_conn(*db_).in_transaction());
        QVERIFY(loans().isEmpty());
        QCOMPARE(copy_state(QStringLiteral("K1")), STATUS_RAFTA);
        QCOMPARE(reservations(), reservations_before);
    }

    void return_closes_every_open_loan_of_the_copy() {
        // A loan of K1 that is closed already. The return must keep its day, 2024-04-10, and its
        // season, and not stamp it again.
        insert(*db_, LoanRow{1, QStringLiteral("K1"), 1, QStringLiteral("2024-04-01"),
                             QStringLiteral("2024-04-15"), QStringLiteral("2024-04-10")});
        insert(*db_, LoanRow{2, QStringLiteral("K3"), 2, QStringLiteral("2024-05-02"),
                             QStringLiteral("2024-05-17")});
        // K3 has an open loan and is marked as lent, so a return of K1 that reached beyond its own
        // copy would show in both.
        lent(QStringLiteral("K3"));
        // Season 3 differs from the 1 that the inserted loans carry, so the expected list shows
        // which rows the return stamped: loans 3 and 4, and not 1 or 2.
        db_->set_ayar(QStringLiteral("oyunlastirma_sezonu"), QStringLiteral("3"));
        // A copy lent twice has two open loans; one return closes both.
        QVERIFY(db_->checkout_book(QStringLiteral("K1"), 1, QStringLiteral("2024-05-20")).is_true);
        QVERIFY(db_->checkout_book(QStringLiteral("K1"), 2, QStringLiteral("2024-05-21")).is_true);

        QVERIFY(db_->return_book(QStringLiteral("K1")).is_true);
        QVERIFY(!test::raw_conn(*db_).in_transaction());
        QCOMPARE(loans(), (QStringList{
                              QStringLiteral("1|K1|1|2024-04-01|2024-04-15|2024-04-10|0|1"),
                              QStringLiteral("2|K3|2|2024-05-02|2024-05-17|<null>|0|1"),
                              QStringLiteral("3|K1|1|2024-05-15|2024-05-20|2024-05-15|0|3"),
                              QStringLiteral("4|K1|2|2024-05-15|2024-05-21|2024-05-15|0|3"),
                          }));
        QCOMPARE(copy_state(QStringLiteral("K1")), STATUS_RAFTA);
        QCOMPARE(copy_state(QStringLiteral("K3")), STATUS_ODUNC_VERILDI);
    }

    // There is no loan row to close here, yet the return answers true and puts the copy back on
    // the shelf. This lets a copy whose state and loans disagree be brought back in order.
    void return_without_open_loan_still_shelves_the_copy() {
        lent(QStringLiteral("K2"));
        QVERIFY(db_->return_book(QStringLiteral("K2")).is_true);
        QCOMPARE(copy_state(QStringLiteral("K2")), STATUS_RAFTA);
    }

    // stored is the season setting before the return, where a null QVariant means no setting at
    // all. A stamp of <null> marks a return that must fail, and stored_after is what the setting
    // reads as afterwards.
    void return_stamps_the_current_season_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("stored_after");
        QTest::newRow("missing setting") << QVariant() << QString() << "1"
                                         << "1";
        // A QVariant holding a null QString is not null itself, so this row does write the
        // setting, unlike the one above. The season falls back to 1, but the stored text stays
        // empty.
        QTest::newRow("empty setting") << QVariant(QString()) << QString() << "1"
                                       << "";
        // The number is read by the rules of Python's int(): blanks around it and a plus sign are
        // accepted. The stored text is not tidied up.
        QTest::newRow("blanks and sign") << QVariant(QStringLiteral(" +4 ")) << QString() << "4"
                                         << " +4 ";
        QTest::newRow("not a number")
            << QVariant(QStringLiteral("abc"))
            << QStringLiteral("İade hatası: invalid literal for int() with base 10: 'abc'") << "<null>"
            << "abc";
        // int() takes no decimal point in a text, so 2.0 is refused although its value is whole.
        QTest::newRow("not whole") << QVariant(QStringLiteral("2.0"))
                                   << QStringLiteral(
                                          "İade hatası: invalid literal for int() with base 10: '2.0'")
                                   << "<null>"
                                   << "2.0";
    }
    void return_stamps_the_current_season() {
        QFETCH(QVariant, stored);
        QFETCH(QString, error);
        QFETCH(QString, stamp);
        QFETCH(QString, stored_after);
        const QString key = QStringLiteral("oyunlastirma_sezonu");
        // Removed first so that the row without a stored value really runs without the setting;
        // the other rows write theirs afterwards.
        test::raw_conn(*db_).execute(QStringLiteral("DELETE FROM SistemAyarlari WHERE ayar_adi = ?"), {key});
        test::raw_conn(*db_).commit();
        if (!stored.isNull())
            QVERIFY(db_->set_ayar(key, stored));
        QVERIFY(db_->checkout_book(QStringLiteral("K1"), 1, QStringLiteral("2024-05-30")).is_true);

        const auto answer = db_->return_book(QStringLiteral("K1"));
        QCOMPARE(answer.is_true, error.isEmpty());
        QCOMPARE(answer.text, error);
        QVERIFY(!test::raw_conn(*db_).in_transaction());
        // A failed return leaves the loan open, so the expected closing day follows from the
        // stamp: <null> for failure, otherwise today.
        const QString closed = stamp == u"<null>" ? QStringLiteral("<null>") : QStringLiteral("2024-05-15");
        // An open loan already carries a season, as the lists in the tests above show. The CASE
        // hides it until the loan is closed, so a failed return reads <null>|<null> and not
        // <null>|1.
        QCOMPARE(query(*db_, QStringLiteral("SELECT teslim_tarihi, CASE WHEN teslim_tarihi IS NULL THEN NULL "
                                            "ELSE oyunlastirma_sezonu END FROM Odunc_Islemleri")),
                 QStringList{closed + u'|' + stamp});
        // When the season cannot be read, the copy stays lent as well: the loan and the copy state
        // change together or not at all.
        QCOMPARE(copy_state(QStringLiteral("K1")), error.isEmpty() ? STATUS_RAFTA : STATUS_ODUNC_VERILDI);
        QCOMPARE(db_->read_ayar(key).value_or(QVariant()).toString(), stored_after);
    }

    // close_loan differs from return_book in three ways shown here. The closing day is the
    // caller's 2024-05-20 and not the clock's day, the copy keeps its state STATUS_KAYIP, and the
    // loan keeps season 1 although the setting is 5.
    void close_loan_closes_without_shelving_or_stamping() {
        db_->set_ayar(QStringLiteral("oyunlastirma_sezonu"), QStringLiteral("5"));
        insert(*db_, LoanRow{1, QStringLiteral("K1"), 1, QStringLiteral("2024-04-01"),
                             QStringLiteral("2024-04-15"), QStringLiteral("2024-04-10")});
        insert(*db_, LoanRow{2, QStringLiteral("K1"), 2, QStringLiteral("2024-05-01"),
                             QStringLiteral("2024-05-16")});
        test::raw_conn(*db_).execute(QStringLiteral("UPDATE Kitaplar SET durum = ? WHERE kitap_id = 'K1'"),
                                     {STATUS_KAYIP});
        test::raw_conn(*db_).commit();

        QVERIFY(db_->close_loan(QStringLiteral("K1"), QStringLiteral("2024-05-20")).is_true);
        QVERIFY(!test::raw_conn(*db_).in_transaction());
        QCOMPARE(query(*db_, QStringLiteral("SELECT islem_id, teslim_tarihi, oyunlastirma_sezonu "
                                            "FROM Odunc_Islemleri ORDER BY islem_id")),
                 (QStringList{QStringLiteral("1|2024-04-10|1"), QStringLiteral("2|2024-05-20|1")}));
        QCOMPARE(copy_state(QStringLiteral("K1")), STATUS_KAYIP);
    }

    void reservation_waits_once_per_student_and_isbn() {
        QVERIFY(db_->create_reservation(QStringLiteral("978-1"), 1).is_true);
        const auto again = db_->create_reservation(QStringLiteral("978-1"), 1);
        QVERIFY(!again.is_true);
        QCOMPARE(again.text, duplicate_reservation);
        // Another student, and an ISBN text that differs by a hyphen, are other reservations.
        QVERIFY(db_->create_reservation(QStringLiteral("978-1"), 2).is_true);
        QVERIFY(db_->create_reservation(QStringLiteral("9781"), 1).is_true);
        // The numbers run 1, 2, 3 without a gap, so the refused second attempt left no row and
        // used up no rez_id.
        QCOMPARE(reservations(), (QStringList{
                                     QStringLiteral("1|978-1|1|2024-05-15|Bekliyor"),
                                     QStringLiteral("2|978-1|2|2024-05-15|Bekliyor"),
                                     QStringLiteral("3|9781|1|2024-05-15|Bekliyor"),
                                 }));

        // Once the student borrowed the title, a new reservation is accepted.
        QVERIFY(db_->checkout_book(QStringLiteral("K1"), 1, QStringLiteral("2024-05-30")).is_true);
        // The checkout completed reservation 1, so nothing of student 1 is waiting for 978-1 any
        // more. Without that step this call would be refused as a duplicate.
        QVERIFY(db_->create_reservation(QStringLiteral("978-1"), 1).is_true);
        QCOMPARE(reservations().last(), QStringLiteral("4|978-1|1|2024-05-15|Bekliyor"));
    }

    // Student 99 does not exist, so the insert breaks a foreign key. The answer carries the
    // engine's message behind a fixed opening, and nothing may be left half done.
    void reservation_failure_leaves_no_transaction_open() {
        const auto answer = db_->create_reservation(QStringLiteral("978-1"), 99);
        QVERIFY(!answer.is_true);
        QCOMPARE(answer.text, QStringLiteral("Rezervasyon hatası: FOREIGN KEY constraint failed"));
        QVERIFY(!test::raw_conn(*db_).in_transaction());
        QVERIFY(reservations().isEmpty());
    }

    void next_reservation_is_the_oldest_waiting_one() {
        const QString isbn = QStringLiteral("978-1");
        // Reservation 1 is completed and 5 has another ISBN text, so neither counts although both
        // are older. Of the rest, 3 and 4 share the earliest day, 2024-05-04, and the lower rez_id
        // decides: 3 comes first.
        insert(*db_, ReservationRow{1, isbn, 2, QStringLiteral("2024-05-01"), QStringLiteral("Tamamlandi")});
        insert(*db_, ReservationRow{2, isbn, 2, QStringLiteral("2024-05-06")});
        insert(*db_, ReservationRow{3, isbn, 1, QStringLiteral("2024-05-04")});
        insert(*db_, ReservationRow{4, isbn, 2, QStringLiteral("2024-05-04")});
        insert(*db_, ReservationRow{5, QStringLiteral("9781"), 2, QStringLiteral("2024-04-01")});

        const auto next = db_->find_next_reservation(isbn);
        QVERIFY(next.has_value());
        QCOMPARE(next->names(), (QStringList{"rez_id", "ogrenci_id", "ad", "soyad", "sinif"}));
        QCOMPARE(render(sql::Rows{*next}), QStringList{QStringLiteral("3|1|Ali|Yılmaz|9-A")});

        // Lending K1 to student 1 completes reservation 3. Next is 4, which is two days older than
        // 2 although its rez_id is higher.
        QVERIFY(db_->checkout_book(QStringLiteral("K1"), 1, QStringLiteral("2024-05-30")).is_true);
        QCOMPARE(db_->find_next_reservation(isbn)->at(0).toLongLong(), 4);
        QVERIFY(!db_->find_next_reservation(QStringLiteral("000")).has_value());
    }

    // Student 1 has two open loans and a closed one. The list is ordered by due day, so loan 2,
    // due on the 20th, comes before loan 1, due on the 30th. Student 2 has had just a closed loan
    // and so counts as having none.
    void active_loans_of_a_student_are_the_open_ones_by_due_day() {
        insert(*db_, LoanRow{1, QStringLiteral("K1"), 1, QStringLiteral("2024-05-10"),
                             QStringLiteral("2024-05-30")});
        insert(*db_, LoanRow{2, QStringLiteral("K2"), 1, QStringLiteral("2024-05-11"),
                             QStringLiteral("2024-05-20")});
        insert(*db_, LoanRow{3, QStringLiteral("K3"), 1, QStringLiteral("2024-04-01"),
                             QStringLiteral("2024-04-15"), QStringLiteral("2024-04-10")});
        insert(*db_, LoanRow{4, QStringLiteral("K3"), 2, QStringLiteral("2024-04-11"),
                             QStringLiteral("2024-04-25"), QStringLiteral("2024-04-20")});

        const sql::Rows rows = db_->get_active_loans_by_student(1);
        QCOMPARE(rows.value(0).names(),
                 (QStringList{"islem_id", "kitap_adi", "son_teslim_tarihi", "uzatma_sayisi", "isbn"}));
        QCOMPARE(render(rows), (QStringList{QStringLiteral("2|İsimsiz|2024-05-20|0|<null>"),
                                            QStringLiteral("1|Kitap Bir|2024-05-30|0|978-1")}));
        QVERIFY(db_->get_active_loans_by_student(2).isEmpty());
        QCOMPARE(db_->get_student_active_loan_count(1), 2);
        QCOMPARE(db_->get_student_active_loan_count(2), 0);
    }

    // A failed count answers 0, the same as for a student without loans. Only the printed line
    // tells the two apart, so the test captures the output and checks it too.
    void active_loan_count_failure_counts_zero() {
        insert(*db_, LoanRow{1, QStringLiteral("K1"), 1, QStringLiteral("2024-05-10"),
                             QStringLiteral("2024-05-30")});
        test::raw_conn(*db_).close();
        core::OutputCapture output;
        QCOMPARE(db_->get_student_active_loan_count(1), 0);
        QCOMPARE(output.printed(),
                 QStringList{
                     QStringLiteral("Aktif kota limit çekme hatası: Cannot operate on a closed database.")});
    }

    // An invalid new_day means that renew_loan is called without a day. An empty printed text
    // means success; any other text is the single line expected from a failed renewal, in which
    // case due_after equals stored_due.
    void renew_moves_due_day_and_counts_data() {
        QTest::addColumn<QString>("stored_due");
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<QDate>("new_day");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("due_after");
        QTest::addColumn<QString>("printed");

        const QVariant fifteen = 15;
        QTest::newRow("days added") << "2024-05-30" << fifteen << QDate() << false << "2024-06-14"
                                    << QString();
        // 2024 is a leap year: 29 days after 31 January is 29 February, and the thirtieth day is 1
        // March.
        QTest::newRow("across month ends")
            << "2024-01-31" << QVariant(30) << QDate() << false << "2024-03-01" << QString();
        QTest::newRow("days as text")
            << "2024-05-30" << QVariant(QStringLiteral("7")) << QDate() << false << "2024-06-06" << QString();
        // One-digit months and days are accepted on reading, but the new day is written back with
        // two digits.
        QTest::newRow("one-digit month and day")
            << "2024-5-3" << fifteen << QDate() << false << "2024-05-18" << QString();
        // With a day given, days is not even converted: x would otherwise fail as abc does in the
        // last row.
        QTest::newRow("given day wins") << "2024-05-30" << QVariant(QStringLiteral("x")) << QDate(2024, 7, 1)
                                        << false << "2024-07-01" << QString();
        // The return day is not looked at, so a loan that is already closed is renewed and counted
        // like an open one.
        QTest::newRow("closed loan too")
            << "2024-05-30" << fifteen << QDate() << true << "2024-06-14" << QString();
        // The stored day is parsed even when a new day is given, so an unreadable one stops the
        // renewal although its value would not be needed.
        QTest::newRow("stored day in another form")
            << "30.05.2024" << fifteen << QDate(2024, 7, 1) << false << "30.05.2024"
            << QStringLiteral(
                   "Süre uzatma hatası (DB): time data '30.05.2024' does not match format '%Y-%m-%d'");
        QTest::newRow("impossible stored day")
            << "2024-02-30" << fifteen << QDate() << false << "2024-02-30"
            << QStringLiteral(
                   "Süre uzatma hatası (DB): time data '2024-02-30' does not match format '%Y-%m-%d'");
        QTest::newRow("days not a number")
            << "2024-05-30" << QVariant(QStringLiteral("abc")) << QDate() << false << "2024-05-30"
            << QStringLiteral("Süre uzatma hatası (DB): invalid literal for int() with base 10: 'abc'");
    }
    void renew_moves_due_day_and_counts() {
        QFETCH(QString, stored_due);
        QFETCH(QVariant, days);
        QFETCH(QDate, new_day);
        QFETCH(bool, closed);
        QFETCH(QString, due_after);
        QFETCH(QString, printed);
        insert(*db_, LoanRow{7, QStringLiteral("K1"), 1, QStringLiteral("2024-05-01"), stored_due,
                             closed ? QVariant(QStringLiteral("2024-05-10")) : QVariant()});

        core::OutputCapture output;
        const bool renewed = new_day.isValid() ? db_->renew_loan(7, days, new_day) : db_->renew_loan(7, days);
        QCOMPARE(renewed, printed.isEmpty());
        QCOMPARE(output.printed(), printed.isEmpty() ? QStringList() : QStringList{printed});
        QVERIFY(!test::raw_conn(*db_).in_transaction());
        // uzatma_sayisi goes from 0 to 1 with a successful renewal. After a failure it must still
        // be 0, so the day and the count change together.
        const QString count = printed.isEmpty() ? QStringLiteral("1") : QStringLiteral("0");
        QCOMPARE(query(*db_, QStringLiteral("SELECT son_teslim_tarihi, uzatma_sayisi FROM Odunc_Islemleri")),
                 QStringList{due_after + u'|' + count});
    }

    // An unknown islem_id is no error to report: the answer is false and nothing is printed, while
    // the failures in the table above do print a line.
    void renew_of_unknown_loan_answers_false_silently() {
        core::OutputCapture output;
        QVERIFY(!db_->renew_loan(999, 15));
        QVERIFY(output.printed().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDbLoans)
#include "tst_db_loans.moc"
