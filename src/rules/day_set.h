#pragma once

#include <QDate>
#include <QList>

#include <map>
#include <optional>
#include <utility>

namespace services {

// A set of calendar days held as runs of consecutive days, so that a closed period of any
// length costs one entry and membership and counting stay cheap. Overlapping and touching runs
// merge.
class DaySet {
public:
    // First and last day of a run, both included.
    using Run = std::pair<QDate, QDate>;

    // Adds every day from first to last, both included (nothing when last is before first).
    void add(const QDate& first, const QDate& last);

    bool contains(const QDate& day) const;
    // The last day of the unbroken run of days in the set that holds day; nothing when day is
    // not in the set.
    std::optional<QDate> last_day_of_run(const QDate& day) const;

    // The runs in calendar order.
    QList<Run> runs() const;
    // The parts of the runs that fall between first and last, both included, in calendar order.
    QList<Run> runs_within(const QDate& first, const QDate& last) const;

    // Number of days in the set.
    qint64 size() const;
    bool isEmpty() const { return runs_.empty(); }

private:
    // Julian day of the first day of each run -> Julian day of its last day. The runs neither
    // overlap nor touch.
    std::map<qint64, qint64> runs_;
};

} // namespace services
