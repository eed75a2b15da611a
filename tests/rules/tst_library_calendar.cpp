/*
 * Pins the library calendar: reading dates and closed-day lists, moving a due date to the next
 * open day, counting open days and shifting open loans off closed days. Closed days are kept as
 * runs of first and last day, and a policy is built from two plain values or, through from_db,
 * from settings. MemorySettings and MemoryLoans stand in for the database and record what was
 * stored or written. Bad input shows up as core::ValueError, whose message invalid_value_message
 * turns into text to compare. Many rows rest on weekdays: 15 March 2024 and 1 November 2024 are
 * Fridays.
 */
#include "core/output.h"
#include "memory_settings.h"
#include "rules/library_calendar_policy.h"
#include "rules/open_loan_store.h"

#include <QTest>

#include <stdexcept>

using services::DaySet;
using services::LibraryCalendarPolicy;
using services::OpenLoanStore;

namespace {

// Takes yyyy-MM-dd; a mistyped literal gives an invalid QDate and no error.
QDate day(const char* iso) {
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The runs of a set as "first..last" texts joined by blanks, for readable comparisons.
QString runs_text(const DaySet& days) {
    QStringList parts;
    for (const auto& [first, last] : days.runs())
        parts << first.toString(Qt::ISODate) + QStringLiteral("..") + last.toString(Qt::ISODate);
    return parts.join(u' ');
}

// The message of the core::ValueError that f throws, or a marker when it throws none.
template <typename F> QString invalid_value_message(F&& f) {
    try {
        f();
    } catch (const core::ValueError& e) {
        return e.message();
    }
    // The marker differs from an empty text, so a missing exception cannot pass for one with an
    // empty message. Exceptions of other types are not caught here.
    return QStringLiteral("<no failure>");
}

// Open loans in memory; records what the calendar writes and can be told to fail the write.
class MemoryLoans : public OpenLoanStore {
public:
    QList<DueDate> loans;
    // One entry for each successful call of move_due_dates, so an empty list proves that nothing
    // was written.
    QList<QList<Move>> writes;
    bool fail_write = false;

    QList<DueDate> open_due_dates() override { return loans; }
    // The loans keep their old dates after a write: open_due_dates goes on returning what the test
    // put in.
    void move_due_dates(const QList<Move>& moves) override {
        // Thrown before the moves are recorded, so a failed write leaves no entry.
        if (fail_write)
            throw std::runtime_error("disk I/O error");
        writes << moves;
    }
};

} // namespace

class TestLibraryCalendar : public QObject {
    Q_OBJECT

private slots:
    void parse_date_reads_every_form_data();
    void parse_date_reads_every_form();
    void parse_date_refuses_data();
    void parse_date_refuses();
    void parse_holidays_data();
    void parse_holidays();
    void parse_holidays_refuses_data();
    void parse_holidays_refuses();
    void a_range_of_centuries_is_one_run();
    void normalize_due_date_data();
    void normalize_due_date();
    void build_due_date_data();
    void build_due_date();
    void build_due_date_refuses_a_period_that_is_not_whole_data();
    void build_due_date_refuses_a_period_that_is_not_whole();
    void from_db_stores_missing_keys();
    void from_db_opens_weekends_only_for_exactly_one_data();
    void from_db_opens_weekends_only_for_exactly_one();
    void from_db_fails_on_unreadable_closed_days();
    void preset_due_date_survives_unreadable_closed_days();
    void count_open_days_data();
    void count_open_days();
    void count_open_days_agrees_with_day_by_day_walk();
    void reschedule_moves_open_loans_off_closed_days();
    void reschedule_with_nothing_to_move_writes_nothing();
    void reschedule_past_the_calendar_writes_nothing();
    void reschedule_passes_on_a_failed_write();
};

// The rows spell the same date, 5 March and not 3 May, which also shows that the day comes before
// the month.
void TestLibraryCalendar::parse_date_reads_every_form_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("day.month.year") << "05.03.2024";
    QTest::newRow("one-digit day and month") << "5.3.2024";
    QTest::newRow("day/month/year") << "05/03/2024";
    QTest::newRow("year-month-day") << "2024-03-05";
    QTest::newRow("year-month-day, one digit") << "2024-3-5";
    QTest::newRow("blanks around") << "  05.03.2024\t";
}

void TestLibraryCalendar::parse_date_reads_every_form() {
    QFETCH(QString, text);
    QCOMPARE(LibraryCalendarPolicy::parse_date(text), day("2024-03-05"));
}

void TestLibraryCalendar::parse_date_refuses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Hyphens are accepted with the year first, not with the day first.
    QTest::newRow("hyphens with day first") << "05-03-2024"
                                            << "Geçersiz tarih: 05-03-2024";
    QTest::newRow("no 31 February") << "31.02.2024"
                                    << "Geçersiz tarih: 31.02.2024";
    QTest::newRow("two-digit year") << "05.03.24"
                                    << "Geçersiz tarih: 05.03.24";
    QTest::newRow("trailing letter") << "05.03.2024x"
                                     << "Geçersiz tarih: 05.03.2024x";
    // Each separator is valid by itself, but one date must use the same one twice.
    QTest::newRow("mixed separators") << "05.03/2024"
                                      << "Geçersiz tarih: 05.03/2024";
    QTest::newRow("message shows the trimmed text") << " 32.01.2024 "
                                                    << "Geçersiz tarih: 32.01.2024";
    // A single date is required, so an empty text is an error here, while parse_holidays takes it
    // as no closed days.
    QTest::newRow("empty") << ""
                           << "Geçersiz tarih: ";
    QTest::newRow("absent") << QString() << "Geçersiz tarih: ";
}

void TestLibraryCalendar::parse_date_refuses() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(invalid_value_message([&] { LibraryCalendarPolicy::parse_date(text); }), message);
}

void TestLibraryCalendar::parse_holidays_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("runs");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("absent") << QString() << "";
    QTest::newRow("blanks and commas") << " , ,, "
                                       << "";
    QTest::newRow("two days") << "01.01.2024, 23.04.2024"
                              << "2024-01-01..2024-01-01 2024-04-23..2024-04-23";
    QTest::newRow("single day in one-digit form") << "5.3.2024"
                                                  << "2024-03-05..2024-03-05";
    QTest::newRow("range with blanks") << "29.10.2024 - 01.11.2024"
                                       << "2024-10-29..2024-11-01";
    // The ends are put in order, so a reversed range closes the same four days and is not refused.
    QTest::newRow("range reversed") << "01.11.2024 - 29.10.2024"
                                    << "2024-10-29..2024-11-01";
    QTest::newRow("range without blanks") << "29.10.2024-01.11.2024"
                                          << "2024-10-29..2024-11-01";
    // The hyphen that joins the two dates is the same sign as the ones inside them, so the text
    // cannot simply be cut at its first hyphen.
    QTest::newRow("range in stored form") << "2024-10-29-2024-11-01"
                                          << "2024-10-29..2024-11-01";
    QTest::newRow("range with mixed forms") << "29/10/2024 - 2024-11-01"
                                            << "2024-10-29..2024-11-01";
    // 1 to 5 and 3 to 10 January overlap, the 11th follows the 10th directly, and the second 5
    // January is already covered, so a single run remains.
    QTest::newRow("overlapping and touching merge")
        << "01.01.2024 - 05.01.2024, 03.01.2024-10.01.2024, 11.01.2024, 05.01.2024"
        << "2024-01-01..2024-01-11";
}

void TestLibraryCalendar::parse_holidays() {
    QFETCH(QString, text);
    QFETCH(QString, runs);
    QCOMPARE(runs_text(LibraryCalendarPolicy::parse_holidays(text)), runs);
}

void TestLibraryCalendar::parse_holidays_refuses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // "5.3.2024" is fine as a single day, but one-digit forms are not recognised as range ends.
    // The item is then read as one date, so the message shows it whole.
    QTest::newRow("range ends need two-digit day and month") << "1.1.2024 - 5.1.2024"
                                                             << "Geçersiz tarih: 1.1.2024 - 5.1.2024";
    QTest::newRow("en dash is no range") << "01.01.2024 – 05.01.2024"
                                         << "Geçersiz tarih: 01.01.2024 – 05.01.2024";
    // This item is recognised as a range and split before its first end fails, so the message
    // names that half alone.
    QTest::newRow("bad end names only that end") << "01.02/2024 - 05.02.2024"
                                                 << "Geçersiz tarih: 01.02/2024";
    QTest::newRow("impossible end") << "01.02.2024 - 30.02.2024"
                                    << "Geçersiz tarih: 30.02.2024";
    QTest::newRow("semicolon does not separate") << "01.01.2024;02.01.2024"
                                                 << "Geçersiz tarih: 01.01.2024;02.01.2024";
    // One bad item refuses the whole list; the two good days before it are not returned.
    QTest::newRow("bad item after good ones") << "01.01.2024, 23.04.2024, 32.05.2024"
                                              << "Geçersiz tarih: 32.05.2024";
}

void TestLibraryCalendar::parse_holidays_refuses() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(invalid_value_message([&] { LibraryCalendarPolicy::parse_holidays(text); }), message);
}

// Uses the widest range of four-digit years to show that a closed range stays one pair of dates,
// however long it is. One entry per day would mean 3,652,059 entries.
void TestLibraryCalendar::a_range_of_centuries_is_one_run() {
    const LibraryCalendarPolicy policy(true, QStringLiteral("01.01.0001 - 31.12.9999"));
    QCOMPARE(policy.holidays().runs().size(), 1);
    // daysTo leaves out the starting day, and a run includes both its ends, hence the 1 added.
    QCOMPARE(policy.holidays().size(), day("0001-01-01").daysTo(day("9999-12-31")) + 1);
    QVERIFY(policy.is_closed(day("2024-03-05")));
    QCOMPARE(policy.count_open_days(day("0001-01-01"), day("9999-12-31")), 0);
    // 31 December 9999 is a Friday, so the weekend of 1 and 2 January 10000 follows the closed
    // range. normalize_due_date itself goes past the year 9999; reschedule_active_due_dates
    // refuses such a result.
    QCOMPARE(policy.normalize_due_date(day("2024-03-05")), QDate(10000, 1, 3)); // first Monday after
}

void TestLibraryCalendar::normalize_due_date_data() {
    QTest::addColumn<bool>("weekends_closed");
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("Saturday to Monday") << true << "" << day("2024-03-16") << day("2024-03-18");
    QTest::newRow("Sunday to Monday") << true << "" << day("2024-03-17") << day("2024-03-18");
    QTest::newRow("Friday stays") << true << "" << day("2024-03-15") << day("2024-03-15");
    QTest::newRow("open weekend: Saturday stays") << false << "" << day("2024-03-16") << day("2024-03-16");
    // From Wednesday 30 October the range runs to Friday 1 November, and the weekend right after
    // it pushes the date on to Monday the 4th.
    QTest::newRow("holiday range then weekend")
        << true << "29.10.2024 - 01.11.2024" << day("2024-10-30") << day("2024-11-04");
    // Leaving the weekend lands on another closed day, so one pass over holidays and weekend is
    // not enough: the search goes on until the 5th.
    QTest::newRow("holiday, weekend, holiday")
        << true << "29.10.2024 - 01.11.2024, 04.11.2024" << day("2024-10-30") << day("2024-11-05");
    // Here 2 November is closed as a holiday, not as a Saturday; Sunday the 3rd is open and ends
    // the search.
    QTest::newRow("open weekend: touching holidays")
        << false << "29.10.2024 - 01.11.2024, 02.11.2024" << day("2024-10-30") << day("2024-11-03");
}

void TestLibraryCalendar::normalize_due_date() {
    QFETCH(bool, weekends_closed);
    QFETCH(QString, holidays);
    QFETCH(QDate, due);
    QFETCH(QDate, expected);
    QCOMPARE(LibraryCalendarPolicy(weekends_closed, holidays).normalize_due_date(due), expected);
}

void TestLibraryCalendar::build_due_date_data() {
    QTest::addColumn<bool>("weekends_closed");
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<QVariant>("loan_days");
    QTest::addColumn<QDate>("expected");
    // Every row starts on Friday 1 March 2024.
    QTest::newRow("15 days land on Saturday, move to Monday")
        << true << "" << QVariant(15) << day("2024-03-18");
    // 1 March plus 15 days is Saturday the 16th, the weekend leads to the 18th, and that holiday
    // leads to the 19th.
    QTest::newRow("Monday closed too") << true << "18.03.2024" << QVariant(15) << day("2024-03-19");
    QTest::newRow("open weekend") << false << "" << QVariant(15) << day("2024-03-16");
    QTest::newRow("period as text") << true << "" << QVariant(QStringLiteral("15")) << day("2024-03-18");
    QTest::newRow("text with blanks") << true << "" << QVariant(QStringLiteral(" 15 ")) << day("2024-03-18");
    // A period of 0 is accepted and gives the starting day itself.
    QTest::newRow("no days on an open day") << true << "" << QVariant(0) << day("2024-03-01");
}

void TestLibraryCalendar::build_due_date() {
    QFETCH(bool, weekends_closed);
    QFETCH(QString, holidays);
    QFETCH(QVariant, loan_days);
    QFETCH(QDate, expected);
    QCOMPARE(LibraryCalendarPolicy(weekends_closed, holidays).build_due_date(day("2024-03-01"), loan_days),
             expected);
}

void TestLibraryCalendar::build_due_date_refuses_a_period_that_is_not_whole_data() {
    QTest::addColumn<QVariant>("loan_days");
    QTest::newRow("decimal text") << QVariant(QStringLiteral("2.5"));
    QTest::newRow("word") << QVariant(QStringLiteral("on beş"));
    // An empty period is refused, unlike an empty badge threshold, which counts as 0.
    QTest::newRow("empty") << QVariant(QStringLiteral(""));
    // 2^60 is a whole number and fits in 64 bits; it is the resulting date that cannot exist, and
    // it is reported with the same exception type.
    QTest::newRow("beyond the calendar") << QVariant(qint64(1) << 60);
}

void TestLibraryCalendar::build_due_date_refuses_a_period_that_is_not_whole() {
    QFETCH(QVariant, loan_days);
    QVERIFY_THROWS_EXCEPTION(core::ValueError,
                             LibraryCalendarPolicy().build_due_date(day("2024-03-01"), loan_days));
}

void TestLibraryCalendar::from_db_stores_missing_keys() {
    test::MemorySettings settings;
    const LibraryCalendarPolicy policy = LibraryCalendarPolicy::from_db(settings);
    // The stored "0" and closed weekends belong together: the setting says whether weekends are
    // open, so its default keeps them closed.
    QVERIFY(policy.weekends_closed());
    QVERIFY(policy.holidays().isEmpty());
    QCOMPARE(settings.values.value(QStringLiteral("ceza_haftasonu_dahil")), QVariant(QStringLiteral("0")));
    QCOMPARE(settings.values.value(QStringLiteral("ceza_tatiller")), QVariant(QStringLiteral("")));
}

// The stored text is compared as it stands, with no trimming and no reading of truth words, so "
// 1" and "true" leave Saturday closed.
void TestLibraryCalendar::from_db_opens_weekends_only_for_exactly_one_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("saturday_closed");
    QTest::newRow("1") << "1" << false;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blank before 1") << " 1" << true;
    QTest::newRow("word true") << "true" << true;
}

void TestLibraryCalendar::from_db_opens_weekends_only_for_exactly_one() {
    QFETCH(QString, stored);
    QFETCH(bool, saturday_closed);
    test::MemorySettings settings;
    settings.values.insert(QStringLiteral("ceza_haftasonu_dahil"), stored);
    // 5 March 2024 is a Tuesday, closed by this entry alone, which shows that the holiday list is
    // read whatever the weekend setting holds.
    settings.values.insert(QStringLiteral("ceza_tatiller"), QStringLiteral("05.03.2024"));
    const LibraryCalendarPolicy policy = LibraryCalendarPolicy::from_db(settings);
    QCOMPARE(policy.is_closed(day("2024-03-16")), saturday_closed);
    QVERIFY(policy.is_closed(day("2024-03-05")));
}

// The readable first item does not rescue the list: from_db throws and gives no policy.
// preset_due_date is the gentler way in, tested at the end.
void TestLibraryCalendar::from_db_fails_on_unreadable_closed_days() {
    test::MemorySettings settings;
    settings.values.insert(QStringLiteral("ceza_tatiller"),
                           QStringLiteral("01.01.2024, 1.1.2024 - 5.1.2024"));
    QCOMPARE(invalid_value_message([&] { LibraryCalendarPolicy::from_db(settings); }),
             QStringLiteral("Geçersiz tarih: 1.1.2024 - 5.1.2024"));
}

void TestLibraryCalendar::count_open_days_data() {
    QTest::addColumn<bool>("weekends_closed");
    QTest::addColumn<QString>("holidays");
    QTest::addColumn<QDate>("after");
    QTest::addColumn<QDate>("until");
    QTest::addColumn<qint64>("expected");
    const QDate friday = day("2024-03-15");
    const QDate monday = day("2024-03-18");
    // The first day is left out and the last one counts: of Saturday, Sunday and Monday just
    // Monday is open. With an open weekend the next row gets 3.
    QTest::newRow("Friday to Monday") << true << "" << friday << monday << qint64(1);
    QTest::newRow("Friday to Monday, open weekend") << false << "" << friday << monday << qint64(3);
    QTest::newRow("Friday to closed Monday") << true << "18.03.2024" << friday << monday << qint64(0);
    QTest::newRow("Friday to Saturday") << true << "" << friday << friday.addDays(1) << qint64(0);
    QTest::newRow("same day") << true << "" << monday << monday << qint64(0);
    // An end before the start gives 0, not a negative count.
    QTest::newRow("backwards") << false << "" << monday << friday << qint64(0);
    // 16 to 29 March is 14 days. Four fall on weekends, the 23rd among them, and Wednesday the
    // 27th is a holiday: 14 - 4 - 1 = 9. Subtracting both holidays would give 8.
    QTest::newRow("holiday on a Saturday is not taken off twice")
        << true << "23.03.2024, 27.03.2024" << friday << day("2024-03-29") << qint64(9);
}

void TestLibraryCalendar::count_open_days() {
    QFETCH(bool, weekends_closed);
    QFETCH(QString, holidays);
    QFETCH(QDate, after);
    QFETCH(QDate, until);
    QFETCH(qint64, expected);
    QCOMPARE(LibraryCalendarPolicy(weekends_closed, holidays).count_open_days(after, until), expected);
}

// Compares the count with its plain definition, a walk that asks is_closed for one day at a time,
// so the two cannot drift apart unnoticed.
void TestLibraryCalendar::count_open_days_agrees_with_day_by_day_walk() {
    // The list mixes overlapping entries, both date forms and holidays on weekends, such as 20 and
    // 21 April, where a day could be subtracted twice.
    const QString holidays =
        QStringLiteral("01.01.2024, 30.12.2023 - 02.01.2024, 23.04.2024, 10.04.2024-12.04.2024,"
                       "2024-04-20 - 2024-04-21, 19.05.2024, 15.07.2024");
    const QDate start = day("2023-12-25");
    for (const bool weekends_closed : {true, false}) {
        const LibraryCalendarPolicy policy(weekends_closed, holidays);
        // Steps of 3 days over 40 let the start fall on each day of the week.
        for (int from = 0; from < 40; from += 3) {
            for (int length = 0; length < 220; length += 7) {
                const QDate after = start.addDays(from);
                const QDate until = after.addDays(length);
                qint64 walked = 0;
                // Begins the day after the start and includes the end, as count_open_days does; a
                // length of 0 walks no day and expects 0.
                for (QDate d = after.addDays(1); d <= until; d = d.addDays(1))
                    walked += policy.is_closed(d) ? 0 : 1;
                QCOMPARE(policy.count_open_days(after, until), walked);
            }
        }
    }
}

void TestLibraryCalendar::reschedule_moves_open_loans_off_closed_days() {
    MemoryLoans loans;
    loans.loans = {
        {1, QStringLiteral("30.10.2024")},   // in the closed range
        {2, QStringLiteral("2024-11-02")},   // Saturday
        {3, QStringLiteral("2024-11-05")},   // open day
        {4, QStringLiteral("05/11/2024")},   // open day in another form: stays as stored
        {5, QStringLiteral("yarın")},        // unreadable: skipped
        {6, QVariant()},                     // missing: skipped
        {7, QStringLiteral(" 2024-10-29 ")}, // first closed day
    };
    const LibraryCalendarPolicy policy(true, QStringLiteral("29.10.2024 - 01.11.2024"));

    // The result counts loans moved, not loans looked at: 3 of the 7.
    QCOMPARE(policy.reschedule_active_due_dates(loans), 3);

    // The moves arrive together in one call and not loan by loan.
    QCOMPARE(loans.writes.size(), 1);
    const QList<OpenLoanStore::Move>& moves = loans.writes.first();
    QCOMPARE(moves.size(), 3);
    // Wednesday the 30th, Saturday the 2nd and Tuesday the 29th all lead to the same first open
    // day, Monday 4 November.
    for (const OpenLoanStore::Move& move : moves)
        QCOMPARE(move.son_teslim_tarihi, day("2024-11-04"));
    // Moves keep the order of the loans. Loan 7 comes after the unreadable and the missing date,
    // so neither of those stops the run, and the blanks around its own date do no harm.
    QCOMPARE((QList<qint64>{moves[0].islem_id, moves[1].islem_id, moves[2].islem_id}),
             (QList<qint64>{1, 2, 7}));
}

// With no date to change, the store is not called at all, not even with an empty list. 5 November
// is an open Tuesday and "yarın" cannot be read.
void TestLibraryCalendar::reschedule_with_nothing_to_move_writes_nothing() {
    MemoryLoans loans;
    loans.loans = {{1, QStringLiteral("2024-11-05")}, {2, QStringLiteral("yarın")}};
    QCOMPARE(LibraryCalendarPolicy(true, QStringLiteral("29.10.2024")).reschedule_active_due_dates(loans), 0);
    QVERIFY(loans.writes.isEmpty());
}

// Loan 1 could move from Saturday to Monday 4 November, but loan 2 has no open day up to the end
// of 9999. New dates are worked out before the write, so the failure of one loan keeps the other
// from being written too.
void TestLibraryCalendar::reschedule_past_the_calendar_writes_nothing() {
    MemoryLoans loans;
    loans.loans = {{1, QStringLiteral("2024-11-02")}, {2, QStringLiteral("2024-11-05")}};
    const LibraryCalendarPolicy policy(true, QStringLiteral("05.11.2024 - 31.12.9999"));
    QCOMPARE(invalid_value_message([&] { policy.reschedule_active_due_dates(loans); }),
             QStringLiteral("Son teslim tarihi 31.12.9999 tarihinden sonraya düşüyor ve kaydedilemez. "
                            "Lütfen ayarlardaki tatil günlerini ve ödünç gün sayısını kontrol edin."));
    QVERIFY(loans.writes.isEmpty());
}

// The default policy closes weekends, so the Saturday loan needs a move and the write is really
// tried. The store's exception reaches the caller with its own type, not turned into a
// core::ValueError.
void TestLibraryCalendar::reschedule_passes_on_a_failed_write() {
    MemoryLoans loans;
    loans.loans = {{1, QStringLiteral("2024-11-02")}};
    loans.fail_write = true;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, LibraryCalendarPolicy().reschedule_active_due_dates(loans));
}

void TestLibraryCalendar::preset_due_date_survives_unreadable_closed_days() {
    // Friday 1 March 2024 plus 15 days is Saturday 16: the weekend still moves it to Monday 18.
    test::MemorySettings settings;
    // The 18th is readable, yet the bad second item drops the whole list. That is why the first
    // result is Monday the 18th and not the 19th.
    settings.values.insert(QStringLiteral("ceza_tatiller"), QStringLiteral("18.03.2024, 31.02.2024"));
    // Set up before the call so that it captures the line the call logs; the unreadable list is
    // reported there and not thrown.
    core::OutputCapture output;
    QCOMPARE(services::preset_due_date(settings, QDate(2024, 3, 1), 15), QDate(2024, 3, 18));
    QCOMPARE(output.logged(),
             QStringList{QStringLiteral("Sessiz hata yoksayildi: Geçersiz tarih: 31.02.2024")});
    // A readable list is used as it stands: the 18th is closed.
    settings.values.insert(QStringLiteral("ceza_tatiller"), QStringLiteral("18.03.2024"));
    QCOMPARE(services::preset_due_date(settings, QDate(2024, 3, 1), 15), QDate(2024, 3, 19));
}

QTEST_GUILESS_MAIN(TestLibraryCalendar)
#include "tst_library_calendar.moc"
