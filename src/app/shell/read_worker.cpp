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

ReadWorker::Failure ReadWorker::as_exception(std::function<void(const std::exception&)> handle) {
    return [handle = std::move(handle)](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            handle(e);
        }
    };
}

void ReadWorker::ask(Read read, Failure failed) {
    const quint64 number = ++asked_;
    wanted_ = number;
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
    wanted_ = delivered_;
}

bool ReadWorker::_still_wanted(quint64 number) const {
    return !isInterruptionRequested() && wanted_ == number;
}

void ReadWorker::run() {
    // The read under way. Its statements stop as soon as the window no longer wants its rows (a
    // newer read was asked, or the window is closing), so neither waits for a read over the
    // whole history to end.
    quint64 running = 0;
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
        running = job.number;
        Delivery delivery;
        try {
            if (!conn.is_open()) {
                conn = open_();
                conn.stop_statements_when([this, &running] { return !_still_wanted(running); });
            }
            delivery = job.read(conn);
        } catch (...) {
            // A read stopped as unwanted has nothing to hand over; its connection is kept.
            if (!_still_wanted(job.number))
                continue;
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
