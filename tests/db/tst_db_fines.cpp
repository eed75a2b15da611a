/*
 * Checks live fines, which are worked out from open loans and settings at the moment of asking,
 * together with the working-day count under them and the moving of due dates off closed days. Each
 * test gets a fixed Monday and a temporary database of its own. Helpers insert loans by raw SQL,
 * because several tests need due texts in odd or unreadable forms. Amounts are asked for one
 * student and for the whole school, and the two must agree. Captured output shows which unreadable
 * values were named and which were passed over silently.
 */
#include "core/clock.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "db/database_open_loan_store.h"
#include "rules/library_calendar_policy.h"
#include "support/raw_sql.h"
#include "support/student_rows.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

// Expects a valid ISO text; anything else gives an invalid QDate without a warning.
QDate day(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Today in every test: Monday 18 March 2024.
const QDate monday = day("2024-03-18");

// A loan of the one copy "K1"; returned on `teslim` when given, open otherwise.
qint64 add_loan(DatabaseManager& db, qint64 ogrenci_id, const QString& son_teslim,
                const QVariant& teslim = {}) {
    // The first call creates the copy and later ones leave it alone, so a test can add many loans
    // without preparing a book.
    test::raw_conn(db).execute(
        QStringLiteral("INSERT OR IGNORE INTO Kitaplar (kitap_id, kitap_adi) VALUES ('K1', 'Sefiller')"));
    // The due text is bound as given, with no check of its form. The row id is taken straight
    // after the insert and serves as the loan's islem_id in due_of.
    const qint64 id =
        test::raw_conn(db)
            .execute(QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, "
                                    "son_teslim_tarihi, teslim_tarihi) VALUES ('K1', ?, '2024-01-01', ?, ?)"),
                     {ogrenci_id, son_teslim, teslim})
            .lastrowid();
    test::raw_conn(db).commit();
    return id;
}

// Returns the stored text and not a date, so a test can tell an untouched "05.11.2024" from the
// same day rewritten in ISO form. The loan must exist.
QString due_of(DatabaseManager& db, qint64 islem_id) {
    return test::raw_conn(db)
        .execute(QStringLiteral("SELECT son_teslim_tarihi FROM Odunc_Islemleri WHERE islem_id = ?"),
                 {islem_id})
        .fetchone()
        ->at(0)
        .toString();
}

// Takes texts so that unreadable values can be stored too. Weekend and holiday settings are
// separate, and the tests that need them set them themselves.
void set_fine_settings(DatabaseManager& db, const QString& master, const QString& senaryo,
                       const QString& bedel, const QString& tolerans) {
    db.set_ayar(QStringLiteral("ceza_master_switch"), master);
    db.set_ayar(QStringLiteral("ceza_senaryo"), senaryo);
    db.set_ayar(QStringLiteral("ceza_gunluk_bedel"), bedel);
    db.set_ayar(QStringLiteral("ceza_tolerans_gun"), tolerans);
}

} // namespace

class TestDbFines : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void working_days_data();
    void working_days();
    void unreadable_closed_days_close_nothing();
    void closed_days_come_from_the_settings();
    void live_fine_data();
    void live_fine();
    void unreadable_loan_is_skipped_and_named();
    void school_total_counts_working_days_like_each_student();
    void unreadable_fine_settings_report_and_answer_nothing_data();
    void unreadable_fine_settings_report_and_answer_nothing();
    void reschedule_moves_only_open_loans_on_closed_days();
    void reschedule_failing_midway_changes_nothing();

private:
    std::unique_ptr<test::TempDatabase> temp_;
    std::unique_ptr<DatabaseManager> db_;
    std::unique_ptr<core::ScopedClock> clock_;
};

// Runs before each test and each data row. The clock is fixed first, so the database is already
// opened under the fixed date.
void TestDbFines::init() {
    clock_ = std::make_unique<core::ScopedClock>(
        std::make_shared<core::FixedClock>(QDateTime(monday, QTime(10, 0))));
    temp_ = std::make_unique<test::TempDatabase>();
    db_ = temp_->open();
}

void TestDbFines::cleanup() {
    // The connection is closed before the temporary database it was opened from is removed.
    db_.reset();
    temp_.reset();
    clock_.reset();
}

// The first day is left out and the last one counts. Friday to Monday is therefore 1 with weekends
// off, and 3 (Saturday, Sunday, Monday) with weekends counted.
void TestDbFines::working_days_data() {
    QTest::addColumn<QString>("haftasonu_dahil");
    QTest::addColumn<QString>("tatiller");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<qint64>("expected");
    const QDate friday = day("2024-03-15");
    QTest::newRow("Friday to Monday") << "0"
                                      << "" << friday << monday << qint64(1);
    QTest::newRow("weekends counted") << "1"
                                      << "" << friday << monday << qint64(3);
    QTest::newRow("Monday closed") << "0"
                                   << "18.03.2024" << friday << monday << qint64(0);
    // The leading blank makes the flag differ from "1", so weekends stay uncounted and the answer
    // is 1, not 3.
    QTest::newRow("flag must be exactly 1") << " 1"
                                            << "" << friday << monday << qint64(1);
    QTest::newRow("Friday to Saturday") << "0"
                                        << "" << friday << friday.addDays(1) << qint64(0);
    QTest::newRow("same day") << "1"
                              << "" << monday << monday << qint64(0);
    // A span that runs backwards gives 0 and not a negative count.
    QTest::newRow("backwards") << "1"
                               << "" << monday << friday << qint64(0);
    // From 1 to 18 March there are 12 weekdays. The range closes the 5th, 6th and 7th, which
    // leaves 9. Its two ends are written in different date forms on purpose.
    QTest::newRow("range over two weeks")
        << "0"
        << "2024-03-05 - 07.03.2024" << day("2024-02-29") << monday << qint64(9);
}

void TestDbFines::working_days() {
    QFETCH(QString, haftasonu_dahil);
    QFETCH(QString, tatiller);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(qint64, expected);
    db_->set_ayar(QStringLiteral("ceza_haftasonu_dahil"), haftasonu_dahil);
    db_->set_ayar(QStringLiteral("ceza_tatiller"), tatiller);
    QCOMPARE(db_->hesapla_is_gunu(from, to), expected);
}

// One unreadable item discards the whole list, not just itself. The readable 18.03.2024 is lost
// too, so Monday counts and the answer is 1 where it would otherwise be 0.
void TestDbFines::unreadable_closed_days_close_nothing() {
    db_->set_ayar(QStringLiteral("ceza_tatiller"), QStringLiteral("18.03.2024, 1.1.2024 - 5.1.2024"));
    core::OutputCapture output;
    QVERIFY(db_->get_tatiller().isEmpty());
    QCOMPARE(db_->hesapla_is_gunu(day("2024-03-15"), monday), 1);
    // Expected twice, because the list is read afresh, and reported afresh, by each of the two
    // calls above.
    const QString line = QStringLiteral("Tatil ayrıştırma hatası: Geçersiz tarih: 1.1.2024 - 5.1.2024");
    QCOMPARE(output.printed(), (QStringList{line, line}));
}

void TestDbFines::closed_days_come_from_the_settings() {
    QVERIFY(db_->get_tatiller().isEmpty());
    // In a new database the key exists with an empty text, which is different from having no value
    // at all.
    QCOMPARE(db_->read_ayar(QStringLiteral("ceza_tatiller")), std::optional<QVariant>(QStringLiteral("")));
    // The range is written with its later day first and must still cover 29 October to 1 November:
    // four days, plus the single one in April, make 5.
    db_->set_ayar(QStringLiteral("ceza_tatiller"), QStringLiteral("01.11.2024 - 29.10.2024, 23.04.2024"));
    const services::DaySet closed = db_->get_tatiller();
    QCOMPARE(closed.size(), 5);
    QVERIFY(closed.contains(day("2024-10-30")) && closed.contains(day("2024-04-23")));
}

// Six late days in all at 1.5 give 9.0. The scenario decides what they turn into: money, ban days
// or both. The school total follows the money column and has no part in ban days.
void TestDbFines::live_fine_data() {
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("senaryo");
    QTest::addColumn<QString>("bedel");
    QTest::addColumn<QString>("tolerans");
    QTest::addColumn<double>("money");
    QTest::addColumn<qint64>("ban_days");
    QTest::addColumn<double>("school_total");
    // Two open loans, each three working days late (due Wednesday 13 March), plus loans that
    // must add nothing.
    QTest::newRow("Hibrit") << "1"
                            << "Hibrit"
                            << "1.5"
                            << "0" << 9.0 << qint64(6) << 9.0;
    QTest::newRow("Para") << "1"
                          << "Para"
                          << "1.5"
                          << "0" << 9.0 << qint64(0) << 9.0;
    // This scenario charges money and adds no ban days, the same result as "Para".
    QTest::newRow("Ambargo") << "1"
                             << "Ambargo"
                             << "1.5"
                             << "0" << 9.0 << qint64(0) << 9.0;
    QTest::newRow("Mahrumiyet") << "1"
                                << "Mahrumiyet"
                                << "1.5"
                                << "0" << 0.0 << qint64(6) << 0.0;
    // Scenario names are matched with their case, so this one counts as unknown and gives no fine.
    QTest::newRow("scenario in small letters") << "1"
                                               << "hibrit"
                                               << "1.5"
                                               << "0" << 0.0 << qint64(0) << 0.0;
    QTest::newRow("unknown scenario") << "1"
                                      << "Uyarı"
                                      << "1.5"
                                      << "0" << 0.0 << qint64(0) << 0.0;
    QTest::newRow("fines off") << "0"
                               << "Hibrit"
                               << "1.5"
                               << "0" << 0.0 << qint64(0) << 0.0;
    QTest::newRow("switch must be exactly 1") << "true"
                                              << "Hibrit"
                                              << "1.5"
                                              << "0" << 0.0 << qint64(0) << 0.0;
    // Grace comes off each loan: (3 - 2) + (3 - 2) = 2 days. Taken once off the sum, it would
    // leave 6 - 2 = 4.
    QTest::newRow("grace taken off each loan") << "1"
                                               << "Hibrit"
                                               << "1.0"
                                               << "2" << 2.0 << qint64(2) << 2.0;
    // Lateness equal to the grace is still free; a fine starts on the day after.
    QTest::newRow("grace covers the lateness") << "1"
                                               << "Hibrit"
                                               << "1.0"
                                               << "3" << 0.0 << qint64(0) << 0.0;
}

// Builds the same loans for every row and changes only the settings, so differences in the result
// come from the settings alone.
void TestDbFines::live_fine() {
    QFETCH(QString, master);
    QFETCH(QString, senaryo);
    QFETCH(QString, bedel);
    QFETCH(QString, tolerans);
    QFETCH(double, money);
    QFETCH(qint64, ban_days);
    QFETCH(double, school_total);
    const qint64 student = test::add_student(*db_, {.okul_no = "101"});
    add_loan(*db_, student, QStringLiteral("2024-03-13"));
    add_loan(*db_, student, QStringLiteral("2024-03-13"));
    add_loan(*db_, student, QStringLiteral("2024-01-02"), QStringLiteral("2024-02-01")); // returned
    add_loan(*db_, student, QStringLiteral("2024-03-18"));                               // due today
    // An empty due text is skipped without a message, unlike the loan below, whose text is there
    // but cannot be read.
    add_loan(*db_, student, QStringLiteral(""));                                         // no due text
    add_loan(*db_, student, QStringLiteral("13.03.2024"));                               // not stored form
    // Belongs to another student and is due in two days, so the school total has a second student
    // to visit without gaining anything.
    add_loan(*db_, test::add_student(*db_, {.okul_no = "102"}), QStringLiteral("2024-03-20")); // not late
    set_fine_settings(*db_, master, senaryo, bedel, tolerans);

    // Capture starts after the set-up, so the printed lines come from the two calls below.
    core::OutputCapture output;
    QCOMPARE(db_->get_canli_ceza_durumu(student), (DatabaseManager::LiveFine{money, ban_days}));
    QCOMPARE(db_->get_toplam_canli_kasa_bekleyen(), school_total);
    // While fines are on, the student's loan whose due text is not in the stored form is named.
    const QStringList skipped = {QStringLiteral(
        "Canlı ceza hesaplama hatası: time data '13.03.2024' does not match format '%Y-%m-%d'")};
    // One line although both calls met the bad loan: the student's calculation names it, the
    // school total passes over it silently. With fines off nothing is printed, even though the
    // loan is still there.
    QCOMPARE(output.printed(), master == u"1" ? skipped : QStringList());
}

// One bad loan must not cost the student the fines on the others. It is inserted between two good
// ones, so stopping at it would lose the last.
void TestDbFines::unreadable_loan_is_skipped_and_named() {
    set_fine_settings(*db_, QStringLiteral("1"), QStringLiteral("Hibrit"), QStringLiteral("1.5"),
                      QStringLiteral("0"));
    const qint64 student = test::add_student(*db_, {.okul_no = "101"});
    add_loan(*db_, student, QStringLiteral("2024-03-13"));
    add_loan(*db_, student, QStringLiteral("yarın"));
    add_loan(*db_, student, QStringLiteral("2024-03-14"));

    core::OutputCapture output;
    // Three working days for the 13th and two for the 14th make 5 ban days, and 5 x 1.5 = 7.5 in
    // money.
    QCOMPARE(db_->get_canli_ceza_durumu(student), (DatabaseManager::LiveFine{7.5, 5}));
    QCOMPARE(output.printed(), QStringList{QStringLiteral("Canlı ceza hesaplama hatası: time data 'yarın' "
                                                          "does not match format '%Y-%m-%d'")});
}

// Guards against the total counting calendar days: those would give 3 + 10 = 13 here, while
// working days give 1 + 5 = 6.
void TestDbFines::school_total_counts_working_days_like_each_student() {
    set_fine_settings(*db_, QStringLiteral("1"), QStringLiteral("Para"), QStringLiteral("1.0"),
                      QStringLiteral("0"));
    // Closes a Tuesday inside the second student's late span, so the total has to respect the
    // holiday list as well as the weekend.
    db_->set_ayar(QStringLiteral("ceza_tatiller"), QStringLiteral("12.03.2024"));
    const QList<qint64> students = {test::add_student(*db_, {.okul_no = "1"}),
                                    test::add_student(*db_, {.okul_no = "2"}),
                                    test::add_student(*db_, {.okul_no = "3"})};
    add_loan(*db_, students[0], QStringLiteral("2024-03-15")); // Friday: 1 working day, 3 calendar days
    add_loan(*db_, students[1], QStringLiteral("2024-03-08")); // 5 working days past a weekend and a holiday
    add_loan(*db_, students[2], QStringLiteral("2024-03-25"));

    double sum_over_students = 0.0;
    for (const qint64 id : students)
        sum_over_students += db_->get_canli_ceza_durumu(id).money;
    // Pins the sum itself, so the comparison that follows cannot pass with both sides at zero.
    QCOMPARE(sum_over_students, 6.0);
    QCOMPARE(db_->get_toplam_canli_kasa_bekleyen(), sum_over_students);
}

// Grace must be a whole number and the fee may have a decimal point, so "2.5" is refused as grace,
// and a decimal comma is refused as a fee.
void TestDbFines::unreadable_fine_settings_report_and_answer_nothing_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("grace is a word") << "ceza_tolerans_gun"
                                     << "iki"
                                     << "invalid literal for int() with base 10: 'iki'";
    QTest::newRow("grace is a decimal") << "ceza_tolerans_gun"
                                        << "2.5"
                                        << "invalid literal for int() with base 10: '2.5'";
    QTest::newRow("fee with a decimal comma") << "ceza_gunluk_bedel"
                                              << "1,5"
                                              << "could not convert string to float: '1,5'";
}

void TestDbFines::unreadable_fine_settings_report_and_answer_nothing() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, error);
    const qint64 student = test::add_student(*db_, {.okul_no = "101"});
    add_loan(*db_, student, QStringLiteral("2024-03-13"));
    set_fine_settings(*db_, QStringLiteral("1"), QStringLiteral("Hibrit"), QStringLiteral("1.0"),
                      QStringLiteral("0"));
    // Overwrites one key after valid values were stored for all, so only that key can be the cause
    // of the failure.
    db_->set_ayar(key, value);

    core::OutputCapture output;
    QCOMPARE(db_->get_canli_ceza_durumu(student), DatabaseManager::LiveFine{});
    QCOMPARE(db_->get_toplam_canli_kasa_bekleyen(), 0.0);
    // Each call reports under its own heading and in the order of the calls, though the cause is
    // the same.
    QCOMPARE(output.printed(), (QStringList{QStringLiteral("Canlı ceza hesaplama hatası: ") + error,
                                            QStringLiteral("Toplam canlı kasa hesabı hatası: ") + error}));
}

// Only an open loan whose readable due date falls on a closed day may change. Both date forms can
// be read, but a moved date is written back in ISO form.
void TestDbFines::reschedule_moves_only_open_loans_on_closed_days() {
    const qint64 student = test::add_student(*db_, {.okul_no = "101"});
    // Wednesday 30 October lies in the holiday. The range runs to Friday and the weekend follows,
    // so the next open day is Monday 4 November.
    const qint64 on_holiday = add_loan(*db_, student, QStringLiteral("30.10.2024"));
    const qint64 on_saturday = add_loan(*db_, student, QStringLiteral("2024-11-02"));
    // Due on the same closed day as the first loan but already returned, so its date stays as
    // history.
    const qint64 returned =
        add_loan(*db_, student, QStringLiteral("2024-10-30"), QStringLiteral("2024-10-28"));
    // A Tuesday outside the range. Its dotted text must survive as it is, which shows that loans
    // needing no move are not rewritten.
    const qint64 open_day = add_loan(*db_, student, QStringLiteral("05.11.2024"));
    const qint64 unreadable = add_loan(*db_, student, QStringLiteral("yarın"));
    const services::LibraryCalendarPolicy policy(true, QStringLiteral("29.10.2024 - 01.11.2024"));

    DatabaseOpenLoanStore loans(*db_);
    // The answer counts the loans that moved, not the five that were stored.
    QCOMPARE(policy.reschedule_active_due_dates(loans), 2);

    QVERIFY(!test::raw_conn(*db_).in_transaction());
    QCOMPARE(due_of(*db_, on_holiday), QStringLiteral("2024-11-04"));
    QCOMPARE(due_of(*db_, on_saturday), QStringLiteral("2024-11-04"));
    QCOMPARE(due_of(*db_, returned), QStringLiteral("2024-10-30"));
    QCOMPARE(due_of(*db_, open_day), QStringLiteral("05.11.2024"));
    QCOMPARE(due_of(*db_, unreadable), QStringLiteral("yarın"));
}

// Moving due dates is all or nothing. When one update fails, the exception reaches the caller and
// no loan keeps a new date.
void TestDbFines::reschedule_failing_midway_changes_nothing() {
    const qint64 student = test::add_student(*db_, {.okul_no = "101"});
    const qint64 first = add_loan(*db_, student, QStringLiteral("2024-11-02"));
    const qint64 second = add_loan(*db_, student, QStringLiteral("2024-11-03"));
    // Refuses the update of the second loan only. The id is written into the statement because
    // SQLite does not allow bound parameters inside a trigger.
    test::raw_conn(*db_).execute(
        QStringLiteral("CREATE TRIGGER refuse_second BEFORE UPDATE ON Odunc_Islemleri "
                       "WHEN OLD.islem_id = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(second));

    DatabaseOpenLoanStore loans(*db_);
    QVERIFY_THROWS_EXCEPTION(sql::Error,
                             services::LibraryCalendarPolicy().reschedule_active_due_dates(loans));

    // The failed run must have closed its transaction itself, so nothing half done is left for a
    // later commit to store.
    QVERIFY(!test::raw_conn(*db_).in_transaction());
    // The trigger does not guard this loan, so its old date shows that any change to it was rolled
    // back.
    QCOMPARE(due_of(*db_, first), QStringLiteral("2024-11-02"));
    QCOMPARE(due_of(*db_, second), QStringLiteral("2024-11-03"));
}

QTEST_GUILESS_MAIN(TestDbFines)
#include "tst_db_fines.moc"
