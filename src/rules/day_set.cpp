/*
 * Keeps days as separate runs in a map ordered by first day. add does all the merging, and the
 * lookups rely on it: since runs never overlap or touch, the last run starting on or before a day
 * is the only one that can hold it.
 */
#include "rules/day_set.h"

#include <algorithm>

namespace services {

void DaySet::add(const QDate& first, const QDate& last) {
    qint64 begin = first.toJulianDay();
    qint64 end = last.toJulianDay();
    if (end < begin)
        return;
    // With runs 1-3 and 7-9, adding 4-6 first joins the run before it (3 >= 4 - 1), giving 1-6,
    // then takes in the run after it (7 <= 6 + 1), and 1-9 is stored.
    auto next = runs_.upper_bound(begin);
    if (next != runs_.begin()) {
        const auto previous = std::prev(next);
        if (previous->second >= begin - 1) {
            begin = previous->first;
            end = std::max(end, previous->second);
            next = runs_.erase(previous);
        }
    }
    while (next != runs_.end() && next->first <= end + 1) {
        end = std::max(end, next->second);
        next = runs_.erase(next);
    }
    runs_.emplace(begin, end);
}

std::optional<QDate> DaySet::last_day_of_run(const QDate& day) const {
    const qint64 jd = day.toJulianDay();
    auto after = runs_.upper_bound(jd);
    if (after == runs_.begin())
        return std::nullopt;
    const auto holding = std::prev(after);
    if (holding->second < jd)
        return std::nullopt;
    return QDate::fromJulianDay(holding->second);
}

bool DaySet::contains(const QDate& day) const {
    return last_day_of_run(day).has_value();
}

QList<DaySet::Run> DaySet::runs() const {
    QList<Run> out;
    for (const auto& [begin, end] : runs_)
        out.append({QDate::fromJulianDay(begin), QDate::fromJulianDay(end)});
    return out;
}

QList<DaySet::Run> DaySet::runs_within(const QDate& first, const QDate& last) const {
    const qint64 low = first.toJulianDay();
    const qint64 high = last.toJulianDay();
    QList<Run> out;
    // Steps back one run, as it may start before low and still reach into the range. If it ends
    // before low, begin passes end below and it is dropped.
    auto it = runs_.upper_bound(low);
    if (it != runs_.begin())
        --it;
    for (; it != runs_.end() && it->first <= high; ++it) {
        const qint64 begin = std::max(it->first, low);
        const qint64 end = std::min(it->second, high);
        if (begin <= end)
            out.append({QDate::fromJulianDay(begin), QDate::fromJulianDay(end)});
    }
    return out;
}

qint64 DaySet::size() const {
    qint64 days = 0;
    for (const auto& [begin, end] : runs_)
        days += end - begin + 1;
    return days;
}

} // namespace services
