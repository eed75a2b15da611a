/*
 * Timing helpers run an action against a monotonic clock and reduce repeated runs to a median,
 * while an event-loop timer measures how long the loop stood still. The stretch figures depend on
 * the action turning the loop itself, since the timer can only fire then. Command-line values are
 * looked up afresh on each call, and the memory figures come from the kernel's text files under
 * /proc.
 */
#include "bench_common.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <cstring>

namespace bench {

QString option(int argc, char** argv, const char* name) {
    // Stops one short of the end so argv[i + 1] exists; a name given last, with no value after it,
    // counts as not given.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return QString();
}

int count_option(int argc, char** argv, const char* name, int fallback) {
    const QString value = option(argc, argv, name);
    // Text that is not a number converts to 0 and is raised to 1, so "--runs abc" means 1, not the
    // fallback.
    return value.isEmpty() ? fallback : std::max(1, value.toInt());
}

// Call before QApplication is constructed, which is when Qt picks its platform plugin. A platform
// already set in the environment wins.
void use_offscreen_without_display() {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty() && qgetenv("DISPLAY").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs at least one value. An even count takes the upper middle: 1, 2, 3, 4 gives index 2, so
    // 3.
    return values[values.size() / 2];
}

double median_ms(int runs, const std::function<void()>& action) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        action();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

StretchTiming timed_with_event_turns(const std::function<void()>& action, int tick_ms) {
    QElapsedTimer clock;
    qint64 last_turn = 0;
    qint64 longest = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() - last_turn);
        last_turn = clock.nsecsElapsed();
    });
    turns.start(tick_ms);
    clock.start();
    action();
    const qint64 total = clock.nsecsElapsed();
    // The tail after the last tick counts too. Ticks at 10 and 60 ms in a 100 ms action give
    // stretches of 10, 50 and 40, so 50; with no tick, the whole time is the stretch.
    longest = std::max(longest, total - last_turn);
    return {double(total) / 1e6, double(longest) / 1e6};
}

StretchTiming stretch_of_runs(int runs, const std::function<void()>& action, int tick_ms) {
    std::vector<double> times;
    double longest = 0;
    for (int i = 0; i < runs; ++i) {
        const StretchTiming run = timed_with_event_turns(action, tick_ms);
        times.push_back(run.ms);
        longest = std::max(longest, run.longest_stretch_ms);
    }
    return {median(std::move(times)), longest};
}

void wait_until(const std::function<bool()>& done) {
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

Memory memory() {
    QFile status(QStringLiteral("/proc/self/status"));
    Memory answer;
    if (!status.open(QIODevice::ReadOnly))
        return answer;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "VmRSS:")
            answer.resident_mib = parts[1].toDouble() / 1024;
        else if (parts[0] == "VmHWM:")
            answer.peak_mib = parts[1].toDouble() / 1024;
    }
    return answer;
}

void reset_peak_memory() {
#ifdef __GLIBC__
    // Memory the seeding freed goes back to the system first, so it does not hide what follows.
    malloc_trim(0);
#endif
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void shoot(QWidget& widget, const QString& folder, const QString& name) {
    settle();
    const QString path = QDir(folder).filePath(name);
    widget.grab().save(path);
    std::printf("screenshot %s\n", qPrintable(path));
}

} // namespace bench
