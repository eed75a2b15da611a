/*
 * Sends printed lines and error lines each to a replaceable sink, or to standard output and
 * standard error when none is set. One mutex serves both channels and is held during the sink
 * call, so lines from different threads do not mix, and a sink that calls print_line or log_error
 * would deadlock. OutputCapture replaces both sinks together and collects the lines until it ends.
 */
#include "core/output.h"

#include "core/app_error.h"

#include <QMutex>

#include <cstdio>

namespace core {

namespace {

struct Sinks {
    QMutex mutex;
    LineSink printed;
    LineSink logged;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}

void write_stream(FILE* stream, const QString& text) {
    // The newline joins the bytes before the write, so line and ending go out in one call; the
    // flush then leaves nothing in the buffer.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void print_line(const QString& line) {
    Sinks& s = sinks();
    QMutexLocker lock(&s.mutex);
    if (s.printed)
        s.printed(line);
    else
        write_stream(stdout, line);
}

void log_error(const QString& message) {
    Sinks& s = sinks();
    QMutexLocker lock(&s.mutex);
    if (s.logged)
        s.logged(message);
    else
        write_stream(stderr, QStringLiteral("ERROR:root:") + message);
}

struct OutputCapture::State {
    QStringList printed;
    QStringList logged;
    LineSink previous_printed;
    LineSink previous_logged;
};

OutputCapture::OutputCapture() : state_(new State) {
    Sinks& s = sinks();
    QMutexLocker lock(&s.mutex);
    state_->previous_printed = s.printed;
    state_->previous_logged = s.logged;
    // Called with the sinks' mutex held, so the lists need no lock of their own.
    s.printed = [st = state_](const QString& l) {
        st->printed << l;
    };
    s.logged = [st = state_](const QString& l) {
        st->logged << l;
    };
}

OutputCapture::~OutputCapture() {
    {
        Sinks& s = sinks();
        QMutexLocker lock(&s.mutex);
        // Both sinks go back before the state is deleted, since the capturing ones point into it.
        s.printed = state_->previous_printed;
        s.logged = state_->previous_logged;
    }
    delete state_;
}

QStringList OutputCapture::printed() const {
    QMutexLocker lock(&sinks().mutex);
    return state_->printed;
}

QStringList OutputCapture::logged() const {
    QMutexLocker lock(&sinks().mutex);
    return state_->logged;
}

void OutputCapture::clear() {
    // Empties the lists only; both capturing sinks stay installed and go on collecting.
    QMutexLocker lock(&sinks().mutex);
    state_->printed.clear();
    state_->logged.clear();
}

void log_ignored_error(const std::exception& e) {
    log_error(QStringLiteral("Sessiz hata yoksayildi: ") + error_text(e));
}

} // namespace core
