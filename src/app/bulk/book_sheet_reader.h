#pragma once

#include "services/bulk_book_import.h"

#include <QThread>

#include <exception>

// Reads a book list's first sheet and finds its rows on a thread of its own, so that the window
// keeps handling events while a catalogue-sized workbook is read. Touches neither the database
// nor a widget; runs once.
class BookSheetReader : public QThread {
    Q_OBJECT
public:
    explicit BookSheetReader(QString path, QObject* parent = nullptr);

    // Once the thread has finished: the rows, or the reading's error thrown again.
    services::bulk_book_import::SheetBooks result() const;

    // Starts the reading and handles the window's events until it has finished.
    static services::bulk_book_import::SheetBooks read_while_responsive(const QString& path);

protected:
    void run() override;

private:
    QString path_;
    services::bulk_book_import::SheetBooks books_;
    std::exception_ptr error_;
};
