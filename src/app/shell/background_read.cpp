#include "app/shell/background_read.h"

#include <QEventLoop>

BackgroundRead::BackgroundRead(std::function<void()> read) : read_(std::move(read)) {}

void BackgroundRead::run() {
    try {
        read_();
    } catch (...) {
        error_ = std::current_exception();
    }
}

void BackgroundRead::run_while_responsive(std::function<void()> read) {
    BackgroundRead reader(std::move(read));
    QEventLoop waiting;
    // Queued to this thread, so a reading that ends before the loop starts still ends it.
    connect(&reader, &QThread::finished, &waiting, &QEventLoop::quit, Qt::QueuedConnection);
    reader.start();
    waiting.exec();
    reader.wait();
    if (reader.error_)
        std::rethrow_exception(reader.error_);
}
