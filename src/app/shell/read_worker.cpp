#include "app/shell/read_worker.h"

#include <QDeadlineTimer>

#include <utility>

namespace {

// How often an idle worker looks whether the window asked it to stop: QThread's request wakes
// no one waiting on a condition.
constexpr int stop_check_ms = 50;

} // namespace

ReadWorker::ReadWorker(report_reads::ConnectionOpener open, QObject* window)
    : QThread(window), open_(std::move(open)) {}

ReadWorker::~ReadWorker() {
    requestInterruption();
    wait();
}

void ReadWorker::ask(Read read, Failure failed) {
    const quint64 number = ++asked_;
    {
        const QMutexLocker lock(&mutex_);
        next_ = Job{number, std::move(read), std::move(failed)};
    }
    wake_.wakeAll();
    if (!isRunning())
        start();
}

void ReadWorker::forget() {
    {
        const QMutexLocker lock(&mutex_);
        next_.reset();
    }
    delivered_ = ++asked_;
}

void ReadWorker::run() {
    sql::Connection conn;
    while (!isInterruptionRequested()) {
        Job job;
        {
            QMutexLocker lock(&mutex_);
            if (!next_) {
                wake_.wait(&mutex_, QDeadlineTimer(stop_check_ms));
                continue;
            }
            job = *std::exchange(next_, std::nullopt);
        }
        Delivery delivery;
        try {
            if (!conn.is_open())
                conn = open_();
            delivery = job.read(conn);
        } catch (...) {
            // A connection that failed is opened afresh for the next read.
            conn = sql::Connection();
            delivery = [failed = std::move(job.failed), error = std::current_exception()] {
                failed(error);
            };
        }
        if (isInterruptionRequested())
            break;
        QMetaObject::invokeMethod(
            this,
            [this, number = job.number, delivery = std::move(delivery)] { _hand_over(number, delivery); },
            Qt::QueuedConnection);
    }
}

void ReadWorker::_hand_over(quint64 number, const Delivery& delivery) {
    // A stopped worker's window no longer wants its rows; a newer read's rows are on their way.
    if (number != asked_ || !isRunning())
        return;
    delivered_ = number;
    delivery();
}
