#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace core {

// An error record for the program's own log (`orvane_app`), written from code below the
// application, which does not know that log: a service that answers a database failure with a
// plain message records the cause here first, so that a maintainer can find it. The
// application installs the sink when it sets its log up; without a sink the record goes to
// standard error. Never throws: a sink that fails is reported as an ignored error.
void app_log_error(const QString& message, const std::exception& cause);

// Where the records go; the sink formats the cause itself (its kind and text).
using AppLogSink = std::function<void(const QString& message, const std::exception& cause)>;
// Installs the sink; an empty one sends the records to standard error again.
void set_app_log_sink(AppLogSink sink);

// Captures the records for its lifetime, restoring the previous sink afterwards.
class AppLogCapture {
public:
    AppLogCapture();
    ~AppLogCapture();
    AppLogCapture(const AppLogCapture&) = delete;
    AppLogCapture& operator=(const AppLogCapture&) = delete;

    QStringList messages() const;
    // The text of each record's cause, as core::error_text gives it.
    QStringList causes() const;

private:
    struct State;
    State* state_;
};

} // namespace core
