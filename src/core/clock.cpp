/*
 * Keeps the process-wide current clock behind a mutex, creating a system clock on first use, and
 * turns times into text. ScopedClock swaps the shared pointer and puts the old one back when it
 * ends. Readers get the time through clock() and may hand it to format_time, which reads nothing
 * but its arguments.
 */
#include "core/clock.h"

#include <QMutex>

#include <chrono>

namespace core {

namespace {

QMutex& clock_mutex() {
    static QMutex m;
    return m;
}

std::shared_ptr<Clock>& current_clock() {
    static std::shared_ptr<Clock> c = std::make_shared<SystemClock>();
    return c;
}

} // namespace

LocalTime SystemClock::now_precise() const {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count();
    LocalTime t;
    t.date_time = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    // Both fields come from one reading, so they agree: a count ending in 5123456 microseconds
    // gives milliseconds ending in 5123 and microsecond 123456.
    t.microsecond = int(micros % 1000000);
    return t;
}

FixedClock::FixedClock(const QDateTime& at, int microsecond) {
    set(at, microsecond);
}

// The microsecond is stored as given, not taken from the milliseconds of `at`; %f prints this
// field alone.
void FixedClock::set(const QDateTime& at, int microsecond) {
    at_.date_time = at;
    at_.microsecond = microsecond;
}

// The lock covers only the lookup. The reference stays valid only while that clock is owned, so
// use it at once rather than keep it.
const Clock& clock() {
    QMutexLocker lock(&clock_mutex());
    return *current_clock();
}

// The clock must not be null, since clock() dereferences it unchecked.
ScopedClock::ScopedClock(std::shared_ptr<Clock> clock) {
    QMutexLocker lock(&clock_mutex());
    previous_ = current_clock();
    current_clock() = std::move(clock);
}

ScopedClock::~ScopedClock() {
    QMutexLocker lock(&clock_mutex());
    current_clock() = previous_;
}

QString format_time(const LocalTime& t, const QString& pattern) {
    const QDate d = t.date_time.date();
    const QTime tm = t.date_time.time();
    auto pad = [](int v, int width) {
        return QString::number(v).rightJustified(width, u'0');
    };
    QString out;
    out.reserve(pattern.size() + 16);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A lone % at the end of the pattern is copied as it is.
        if (pattern[i] != u'%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        switch (pattern[++i].unicode()) {
        case 'Y':
            out += pad(d.year(), 4);
            break;
        case 'm':
            out += pad(d.month(), 2);
            break;
        case 'd':
            out += pad(d.day(), 2);
            break;
        case 'H':
            out += pad(tm.hour(), 2);
            break;
        case 'M':
            out += pad(tm.minute(), 2);
            break;
        case 'S':
            out += pad(tm.second(), 2);
            break;
        case 'f':
            out += pad(t.microsecond, 6);
            break;
        case '%':
            out += u'%';
            break;
        default:
            out += u'%';
            out += pattern[i];
            break;
        }
    }
    return out;
}

} // namespace core
