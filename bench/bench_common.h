#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

// What the benchmark programs share: their command-line options, medians of timings, letting
// the window handle its pending events, and screenshots.
namespace bench {

// The value after `name` on the command line, or an empty text.
QString option(int argc, char** argv, const char* name);

// The whole number after `name` (at least 1), or `fallback` when it is not given.
int count_option(int argc, char** argv, const char* name, int fallback);

// Without a display the programs draw offscreen, so they run on a machine with no screen.
void use_offscreen_without_display();

double median(std::vector<double> values);

// The median of `runs` timings of `action`, in milliseconds.
double median_ms(int runs, const std::function<void()>& action);

// Lets the event loop handle what the last action left pending (painting, queued calls).
void settle();

// How long an action took and the longest stretch in it between two turns of the event loop:
// what a librarian feels as a frozen window.
struct StretchTiming {
    double ms = 0;
    double longest_stretch_ms = 0;
};

// Runs `action` (which may turn the event loop itself, or wait in a loop of its own for a worker)
// while a timer firing every `tick_ms` notes each turn.
StretchTiming timed_with_event_turns(const std::function<void()>& action, int tick_ms = 0);

// `runs` runs of `action` timed as timed_with_event_turns times them: the median of their times
// and the longest stretch of any of them.
StretchTiming stretch_of_runs(int runs, const std::function<void()>& action, int tick_ms = 10);

// Handles events until `done` answers true: for what a worker hands back to the window.
void wait_until(const std::function<bool()>& done);

// The process's resident memory in MiB, now and at its peak since the last reset_peak_memory()
// (read from /proc; both 0 where it is not there). The reset gives the memory freed so far back to
// the system, so a figure leaves out the seeding before it.
struct Memory {
    double resident_mib = 0;
    double peak_mib = 0;
};
Memory memory();
void reset_peak_memory();

// Saves what `widget` shows as `name` in `folder`, after settling, and prints the path.
void shoot(QWidget& widget, const QString& folder, const QString& name);

} // namespace bench
