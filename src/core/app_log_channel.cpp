/*
 * Passes error records to one process-wide sink, or to standard error while none is set. One mutex
 * guards the sink and stays held while it runs, so records arrive one at a time and a sink that
 * itself calls app_log_error would deadlock. AppLogCapture swaps in a sink that fills its lists
 * and puts the earlier one back, so nested captures must end in reverse order.
 */
#include "core/app_log_channel.h"

#include "core/app_error.h"
#include "core/output.h"

#include <QMutex>

#include <cstdio>

namespace core {

namespace {

struct Channel {
    QMutex mutex;
    AppLogSink sink;
};

Channel& channel() {
    static Channel c;
    return c;
}

void write_to_standard_error(const QString& message, const std::exception& cause) {
    const QByteArray bytes =
        (QStringLiteral("ERROR:orvane_app:") + message + u'\n' + error_text(cause)).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void app_log_error(const QString& message, const std::exception& cause) {
    QMutexLocker lock(&channel().mutex);
    if (!channel().sink) {
        write_to_standard_error(message, cause);
        return;
    }
    try {
        channel().sink(message, cause);
    } catch (const std::exception& e) {
        // Goes through log_error, which locks a mutex of its own, so the channel's is not locked
        // twice.
        log_ignored_error(e);
    }
}

void set_app_log_sink(AppLogSink sink) {
    QMutexLocker lock(&channel().mutex);
    channel().sink = std::move(sink);
}

struct AppLogCapture::State {
    QStringList messages;
    QStringList causes;
    AppLogSink previous;
};

AppLogCapture::AppLogCapture() : state_(new State) {
    QMutexLocker lock(&channel().mutex);
    state_->previous = channel().sink;
    // Called with the channel's mutex held, so the lists need no lock of their own.
    channel().sink = [st = state_](const QString& message, const std::exception& cause) {
        st->messages << message;
        st->causes << error_text(cause);
    };
}

AppLogCapture::~AppLogCapture() {
    // Restored before the delete, because the capturing sink holds a raw pointer to the state.
    set_app_log_sink(state_->previous);
    delete state_;
}

QStringList AppLogCapture::messages() const {
    QMutexLocker lock(&channel().mutex);
    return state_->messages;
}

QStringList AppLogCapture::causes() const {
    QMutexLocker lock(&channel().mutex);
    return state_->causes;
}

} // namespace core
