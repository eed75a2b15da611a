#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace core {

// The two channels that failure reports use, kept apart from the application log file:
// - print_line: a line "printed on standard output" (UTF-8, newline added);
// - log_error:  an error-level record on the process's default logger (standard error).
// Both may be called from any thread.
void print_line(const QString& line);
void log_error(const QString& message);

// A failure that must not stop the program: one error record on the process's default logger
// ("Sessiz hata yoksayildi: " and the error's text), never on the program's own log.
void log_ignored_error(const std::exception& e);

// Where a channel's lines go; tests swap one in to read what was printed or logged.
using LineSink = std::function<void(const QString&)>;

// Captures both channels for its lifetime, restoring the previous sinks afterwards.
class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    QStringList printed() const;
    QStringList logged() const;
    void clear();

private:
    struct State;
    State* state_;
};

} // namespace core
