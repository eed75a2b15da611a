/*
 * Runs the workbook read on a second thread while a local event loop keeps the calling thread
 * responsive, then returns the rows there or rethrows the failure.
 */
#include "app/bulk/book_sheet_reader.h"

#include "platform/xlsx_reader.h"

#include <QEventLoop>

BookSheetReader::BookSheetReader(QString path, QObject* parent) : QThread(parent), path_(std::move(path)) {}

void BookSheetReader::run() {
    try {
        books_ = services::bulk_book_import::books_from_sheet(platform::xlsx::read_first_sheet(path_));
    } catch (...) {
        error_ = std::current_exception();
    }
}

services::bulk_book_import::SheetBooks BookSheetReader::result() const {
    if (error_)
        std::rethrow_exception(error_);
    return books_;
}

services::bulk_book_import::SheetBooks BookSheetReader::read_while_responsive(const QString& path) {
    BookSheetReader reader(path);
    QEventLoop waiting;
    // Queued to this thread, so a reading that ends before the loop starts still ends it.
    connect(&reader, &QThread::finished, &waiting, &QEventLoop::quit, Qt::QueuedConnection);
    reader.start();
    waiting.exec();
    // finished is emitted shortly before the thread really ends, and destroying a QThread that
    // still runs aborts the program.
    reader.wait();
    return reader.result();
}
