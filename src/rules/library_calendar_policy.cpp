/*
 * Answers which days are closed from a weekend flag and a set of listed holidays, and moves or
 * counts days by them. The holiday text is read into the set before a policy exists; every later
 * question combines that set with the weekday test and changes nothing in the policy. A due date
 * is the start plus the loan days, pushed forward to an open day, and rescheduling puts stored
 * dates through the same push, gathering all moves before the single write. Unreadable dates
 * travel as core::ValueError, which rescheduling catches per loan.
 */
#include "rules/library_calendar_policy.h"

#include "core/app_error.h"
#include "core/output.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "rules/calendar_settings.h"
#include "rules/date_text.h"
#include "rules/open_loan_store.h"

#include <QRegularExpression>

#include <optional>
#include <utility>

namespace services {

namespace {

bool is_weekend(const QDate& day) {
    // Qt numbers Monday 1 to Sunday 7, so only 6 and 7 pass; an invalid date has weekday 0 and is
    // no weekend.
    return day.dayOfWeek() >= Qt::Saturday;
}

// Mondays to Fridays from first to last, both included.
qint64 weekday_count(const QDate& first, const QDate& last) {
    const qint64 days = first.daysTo(last) + 1;
    // Any seven days in a row hold five weekdays, so only the remainder is walked. Friday to
    // Monday is 4 days: no full week, then weekdays 4, 5, 6, 0, of which two count.
    qint64 count = days / 7 * 5;
    const int first_weekday = first.dayOfWeek() - 1; // Monday 0 .. Sunday 6
    for (qint64 i = 0; i < days % 7; ++i)
        if ((first_weekday + i) % 7 < 5)
            ++count;
    return count;
}

// An item that is a whole range: each end in day.month.year with two-digit day and month (each
// separator "." or "/") or in year-month-day, joined by one hyphen-minus.
const QRegularExpression& range_item() {
    // Both ends must be complete dates, so the hyphens inside a single year-month-day date are not
    // taken for the range's joint, as splitting at hyphens would do.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            QStringLiteral(R"(\s*([0-9]{2}[./][0-9]{2}[./][0-9]{4}|[0-9]{4}-[0-9]{2}-[0-9]{2})\s*-\s*)"
                           R"(([0-9]{2}[./][0-9]{2}[./][0-9]{4}|[0-9]{4}-[0-9]{2}-[0-9]{2})\s*)")),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

DaySet parse_holiday_items(const QString& holiday_text) {
    DaySet days;
    for (const QString& part : holiday_text.split(u',')) {
        const QString item = core::py_strip(part);
        // An empty text or a stray comma yields empty items, which name no day.
        if (item.isEmpty())
            continue;
        const QRegularExpressionMatch range = range_item().match(item);
        if (range.hasMatch()) {
            QDate first = LibraryCalendarPolicy::parse_date(range.captured(1));
            QDate last = LibraryCalendarPolicy::parse_date(range.captured(2));
            if (last < first)
                std::swap(first, last);
            days.add(first, last);
        } else {
            // Whatever is not a whole range must read as one day, so a malformed range ends in
            // parse_date's error too.
            const QDate day = LibraryCalendarPolicy::parse_date(item);
            days.add(day, day);
        }
    }
    return days;
}

} // namespace

LibraryCalendarPolicy::LibraryCalendarPolicy(bool weekends_closed, const QString& holiday_text)
    : LibraryCalendarPolicy(weekends_closed, parse_holidays(holiday_text)) {}

LibraryCalendarPolicy::LibraryCalendarPolicy(bool weekends_closed, DaySet holidays)
    : weekends_closed_(weekends_closed), holidays_(std::move(holidays)) {}

LibraryCalendarPolicy LibraryCalendarPolicy::from_db(core::SettingsReader& db) {
    const bool weekends_open = calendar_settings::weekends_open(db);
    return LibraryCalendarPolicy(!weekends_open, calendar_settings::holiday_text(db));
}

QDate LibraryCalendarPolicy::parse_date(const QString& value) {
    const QString text = core::py_strip(value);
    for (const QString& format : DATE_FORMATS)
        if (const auto day = read_date(text, format))
            return *day;
    throw core::ValueError(QStringLiteral("Geçersiz tarih: ") + text);
}

DaySet LibraryCalendarPolicy::parse_holidays(const QString& holiday_text) {
    // Every desk action reads the closed days afresh, nearly always the same text: it is parsed
    // once while it stays the same.
    thread_local std::optional<std::pair<QString, DaySet>> last_parsed;
    // The new text is parsed before emplace replaces the old pair, so a text that throws leaves
    // the previous result in place and is parsed again at the next call. Being per thread, the
    // pair needs no lock.
    if (!last_parsed || last_parsed->first != holiday_text)
        last_parsed.emplace(holiday_text, parse_holiday_items(holiday_text));
    return last_parsed->second;
}

bool LibraryCalendarPolicy::is_closed(const QDate& day) const {
    return holidays_.contains(day) || (weekends_closed_ && is_weekend(day));
}

QDate LibraryCalendarPolicy::normalize_due_date(const QDate& due_date) const {
    // Jumps over a whole closed stretch at a time, so a long listed period costs few steps.
    QDate day = due_date;
    // Leaving one kind of closed day can land on the other, so both tests repeat until neither
    // holds: a holiday ending on Friday leads to Saturday, then 8 - 6 = 2 days on to Monday, which
    // may be listed again.
    for (;;) {
        if (const auto last_closed = holidays_.last_day_of_run(day))
            day = last_closed->addDays(1);
        else if (weekends_closed_ && is_weekend(day))
            day = day.addDays(8 - day.dayOfWeek());
        else
            return day;
    }
}

QDate LibraryCalendarPolicy::build_due_date(const QDate& start_date, const QVariant& loan_days) const {
    const qint64 days = core::py_int_or_raise(loan_days);
    // Closed days within the period count as loan days; only the final day is moved. With weekends
    // closed, 5 days from Monday 1 January 2024 give Saturday the 6th, then Monday the 8th.
    const QDate due = start_date.addDays(days);
    if (!due.isValid()) // beyond the calendar: no day to answer
        throw core::ValueError(QStringLiteral("Geçersiz ödünç süresi: ") + QString::number(days));
    return normalize_due_date(due);
}

QDate preset_due_date(core::SettingsReader& db, const QDate& start_date, const QVariant& loan_days) {
    try {
        return LibraryCalendarPolicy::from_db(db).build_due_date(start_date, loan_days);
    } catch (const core::ValueError& e) {
        // A loan_days that is no whole number also lands here; the second attempt then throws it
        // again, this time to the caller.
        core::log_ignored_error(e);
        return LibraryCalendarPolicy(!calendar_settings::weekends_open(db))
            .build_due_date(start_date, loan_days);
    }
}

qint64 LibraryCalendarPolicy::count_open_days(const QDate& after, const QDate& until) const {
    if (until <= after)
        return 0;
    const QDate first = after.addDays(1);
    qint64 open = weekends_closed_ ? weekday_count(first, until) : first.daysTo(until) + 1;
    // With weekends closed only the weekdays of a holiday run are taken off, since its weekend
    // days were never counted. From Friday the 5th to Friday the 12th there are 5 weekdays; a
    // holiday from Saturday to Monday removes 1, leaving 4. This relies on runs that stay inside
    // the window and do not overlap.
    for (const auto& [begin, end] : holidays_.runs_within(first, until))
        open -= weekends_closed_ ? weekday_count(begin, end) : begin.daysTo(end) + 1;
    return open;
}

qsizetype LibraryCalendarPolicy::reschedule_active_due_dates(OpenLoanStore& loans) const {
    QList<OpenLoanStore::Move> moves;
    for (const OpenLoanStore::DueDate& loan : loans.open_due_dates()) {
        QDate stored;
        try {
            stored = parse_date(loan.son_teslim_tarihi.toString());
        } catch (const core::ValueError&) {
            continue; // a due date nobody can read is left for the librarian to correct
        }
        const QDate moved = normalize_due_date(stored);
        if (!is_storable_due_day(moved))
            throw core::ValueError(DUE_DAY_PAST_CALENDAR);
        // Compared as days, so a date already on an open day is not rewritten merely for its
        // written form.
        if (moved != stored)
            moves.append({loan.islem_id, moved});
    }
    if (!moves.isEmpty())
        loans.move_due_dates(moves);
    return moves.size();
}

} // namespace services
