#pragma once

#include "db/report_reads.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>

// Reads of a page that go over the whole history, run on a thread of its own with a read
// connection of its own, so the window keeps handling its events meanwhile. The connection is
// opened at the first read and kept for the next ones (keying it derives the key, the dearest
// step); it closes when the thread ends. A read answers what is to be done with its rows on the
// window's thread; that runs only while no newer read was asked of the same worker and the
// window still wants it (the worker was not stopped). A read asked while another waits to begin
// replaces it, and a read under way stops at once when a newer one is asked or the worker is
// stopped. Child of the window, which stops it as every worker (AnaPencere::_stop_workers).
class ReadWorker : public QThread {
    Q_OBJECT
public:
    using Delivery = std::function<void()>;
    // Runs on the worker; touches no widget and no member of the window.
    using Read = std::function<Delivery(sql::Connection&)>;
    // Runs on the window's thread with what the read (or the opening of its connection) threw.
    using Failure = std::function<void(const std::exception_ptr&)>;

    ReadWorker(report_reads::ConnectionOpener open, QObject* window);
    ~ReadWorker() override;

    // A Failure that hands what was thrown to `handle` as the std::exception it is.
    static Failure as_exception(std::function<void(const std::exception&)> handle);

    void ask(Read read, Failure failed);
    // Drops the answer of every read asked so far: what the window now shows came another way.
    void forget();
    // A read was asked and its answer has not been handed over yet.
    bool waiting() const { return delivered_ != asked_; }

protected:
    void run() override;

private:
    struct Job {
        quint64 number = 0;
        Read read;
        Failure failed;
    };
    void _hand_over(quint64 number, const Delivery& delivery);
    // Whether the window still wants the rows of read `number`: no newer one asked, none
    // forgotten, the worker not stopped. Any thread.
    bool _still_wanted(quint64 number) const;

    report_reads::ConnectionOpener open_;
    QMutex mutex_;
    QWaitCondition wake_;
    std::optional<Job> next_;         // guarded by mutex_
    std::atomic<quint64> wanted_ = 0; // the read whose rows the window waits for
    // The window's thread only.
    quint64 asked_ = 0;
    quint64 delivered_ = 0;
};
