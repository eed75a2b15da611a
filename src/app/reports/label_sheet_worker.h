#pragma once

#include "documents/label_sheet.h"

#include <QThread>

// Draws and saves one label sheet off the GUI thread, so a sheet of the whole catalogue keeps the
// window responsive. Gets its labels at construction; a request to stop (the window closing)
// ends it with nothing written.
class LabelSheetWorker : public QThread {
    Q_OBJECT
public:
    LabelSheetWorker(QList<LabelRecord> labels, QObject* parent);

signals:
    // The number of labels drawn so far, after each page.
    void progressed(int drawn);
    void written(const QString& path);
    void failed(const QString& error);

protected:
    void run() override;

private:
    QList<LabelRecord> labels_;
};
