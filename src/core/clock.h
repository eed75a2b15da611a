#pragma once

#include <QDate>
#include <QDateTime>

#include <memory>

namespace core {

// Local wall-clock time with microseconds (QDateTime stops at milliseconds).
struct LocalTime {
    QDateTime date_time; // local, millisecond part included
    int microsecond = 0; // 0..999999, the full sub-second part
};

// Every date rule asks this clock for "today" and "now", so tests can fix the day instead of
// waiting for it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now_precise() const = 0;

    QDateTime now() const { return now_precise().date_time; }
    QDate today() const { return now_precise().date_time.date(); }
};

class SystemClock final : public Clock {
public:
    LocalTime now_precise() const override;
};

// A clock that stands still at a given moment until it is moved.
class FixedClock final : public Clock {
public:
    explicit FixedClock(const QDateTime& at, int microsecond = 0);
    LocalTime now_precise() const override { return at_; }
    void set(const QDateTime& at, int microsecond = 0);

private:
    LocalTime at_;
};

// The process-wide clock; the system clock unless a test installed another.
const Clock& clock();

// Installs a clock for the life of the guard, then restores the previous one. Guards nest like
// a stack: end one (reset it) before making the next, or the older one restores over the newer.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<Clock> clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<Clock> previous_;
};

// Formats a local time with the strftime-like directives the stored texts use:
// %Y %m %d %H %M %S and %f (six digits of microseconds). Locale-independent.
QString format_time(const LocalTime& t, const QString& pattern);

} // namespace core
