#pragma once

#include "services/report_service.h"

#include <QThread>

// Writes one spreadsheet report's workbook off the GUI thread, reading its rows there on a
// connection of its own: the whole loan history (a million rows at a large school) goes from the
// database into the file row by row for many seconds. Asked to stop (the window closing), it
// stops at the next thousand rows, leaves no file and tells nothing.
class SpreadsheetWorker : public QThread {
    Q_OBJECT
public:
    SpreadsheetWorker(ExportReading reading, SpreadsheetReport report, LoanRange range, QString path,
                      QObject* parent);

signals:
    // `written` of the report's `total` rows are in the workbook.
    void progressed(qint64 written, qint64 total);
    // What the box after it says: "Başarılı" with the report's text, or "Hata" with the reason.
    void written(bool success, const QString& message);

protected:
    void run() override;

private:
    ExportReading reading_;
    SpreadsheetReport report_;
    LoanRange range_;
    QString path_;
};
