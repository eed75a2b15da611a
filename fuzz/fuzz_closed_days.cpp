// The closed-days text of the calendar: any text is read or refused without failing; what is read
// is a set of runs in order that neither overlap nor touch, and the calendar built on it moves a
// due day past each closed run and counts no open day inside one.
#include "fuzz_support.h"

#include "core/app_error.h"
#include "rules/day_set.h"
#include "rules/library_calendar_policy.h"

namespace {

using services::DaySet;
using services::LibraryCalendarPolicy;

void check_runs(const DaySet& days) {
    QDate previous_last;
    qint64 total = 0;
    for (const auto& [first, last] : days.runs()) {
        fuzz::require(first <= last, "a run ends before it starts");
        fuzz::require(!previous_last.isValid() || previous_last.daysTo(first) > 1, "runs overlap or touch");
        fuzz::require(days.last_day_of_run(first) == last, "a run's first day is not in it");
        fuzz::require(!days.contains(first.addDays(-1)) && !days.contains(last.addDays(1)),
                      "a run does not end where the set does");
        fuzz::require(days.runs_within(first, last) == QList<DaySet::Run>{{first, last}},
                      "a run is not the set within its own span");
        total += first.daysTo(last) + 1;
        previous_last = last;
    }
    fuzz::require(total == days.size(), "the size differs from the runs");
    fuzz::require(days.isEmpty() == (total == 0), "isEmpty differs from the size");
}

void check_calendar(const DaySet& days, bool weekends_closed) {
    const LibraryCalendarPolicy policy(weekends_closed, days);
    for (const auto& [first, last] : days.runs()) {
        const QDate due = policy.normalize_due_date(first);
        fuzz::require(due > last && !policy.is_closed(due), "a due day stays in a closed run");
        fuzz::require(policy.count_open_days(first.addDays(-1), last) == 0,
                      "open days counted in a closed run");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DaySet days;
    try {
        days = LibraryCalendarPolicy::parse_holidays(fuzz::text_of(data, size));
    } catch (const core::ValueError&) {
        return 0;
    }
    check_runs(days);
    check_calendar(days, true);
    check_calendar(days, false);
    return 0;
}
