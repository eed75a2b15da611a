#pragma once

#include "documents/label_sheet.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <optional>

// Draws and saves one label sheet off the GUI thread, so a sheet of the whole catalogue keeps the
// window responsive. Its labels come a step at a time from the window's thread, which alone reads
// the database: the worker starts with the first step and, each time it takes one, asks for the
// next (`needs_step`), so it draws one step while the window reads the next, and no more than
// two steps are held. A request to stop (the window closing) ends it with nothing written.
class LabelSheetWorker : public QThread {
    Q_OBJECT
public:
    LabelSheetWorker(QList<LabelRecord> first_step, QObject* parent);

    // From the window's thread, after `needs_step`: the next labels in print order; none ends
    // the sheet.
    void feed(QList<LabelRecord> step);
    // From the window's thread, after `needs_step`: the next labels could not be had; the sheet
    // fails with `error` and nothing is written.
    void fail(const QString& error);

signals:
    void needs_step();
    // The number of labels drawn so far, after each page.
    void progressed(int drawn);
    void written(const QString& path);
    void failed(const QString& error);

protected:
    void run() override;

private:
    QList<LabelRecord> next_step();

    QMutex mutex_;
    QWaitCondition arrived_;
    std::optional<QList<LabelRecord>> pending_;
    QString feed_error_;
};
