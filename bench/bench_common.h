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

// Saves what `widget` shows as `name` in `folder`, after settling, and prints the path.
void shoot(QWidget& widget, const QString& folder, const QString& name);

} // namespace bench
