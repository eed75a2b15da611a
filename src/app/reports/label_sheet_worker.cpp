#include "app/reports/label_sheet_worker.h"

#include "core/app_error.h"

#include <QMutexLocker>

namespace {

// How often a worker waiting for its next step looks whether it was asked to stop: the window,
// which would feed it, may itself be waiting for it to end.
constexpr int stop_check_ms = 50;

} // namespace

LabelSheetWorker::LabelSheetWorker(QList<LabelRecord> first_step, QObject* parent)
    : QThread(parent), pending_(std::move(first_step)) {}

void LabelSheetWorker::feed(QList<LabelRecord> step) {
    const QMutexLocker lock(&mutex_);
    pending_ = std::move(step);
    arrived_.wakeAll();
}

void LabelSheetWorker::fail(const QString& error) {
    const QMutexLocker lock(&mutex_);
    feed_error_ = error;
    arrived_.wakeAll();
}

QList<LabelRecord> LabelSheetWorker::next_step() {
    QMutexLocker lock(&mutex_);
    while (!pending_ && feed_error_.isEmpty() && !isInterruptionRequested())
        arrived_.wait(&mutex_, stop_check_ms);
    if (!feed_error_.isEmpty())
        throw core::AppError(feed_error_);
    if (!pending_)
        throw core::AppError(QStringLiteral("Etiket basımı durduruldu."));
    QList<LabelRecord> step = std::move(*pending_);
    pending_.reset();
    lock.unlock();
    // An empty step ended the sheet: nothing follows it.
    if (!step.isEmpty())
        emit needs_step();
    return step;
}

void LabelSheetWorker::run() {
    try {
        EtiketSihirbazi writer;
        const QString path = writer.write_in_steps([this] { return next_step(); },
                                                   [this](qsizetype drawn) {
                                                       emit progressed(int(drawn));
                                                       return !isInterruptionRequested();
                                                   });
        emit written(path);
    } catch (const std::exception& e) {
        emit failed(core::error_text(e));
    }
}
