#pragma once

#include "services/report_service.h"

#include <QThread>

// Writes one spreadsheet report's workbook off the GUI thread: a report of the whole loan history
// (a hundred thousand rows) takes seconds to write. Not stopped half-way: the workbook is put in
// place whole or not at all, so a window that closes meanwhile waits for it.
class SpreadsheetWorker : public QThread {
    Q_OBJECT
public:
    SpreadsheetWorker(SpreadsheetDraft draft, QString path, QObject* parent);

signals:
    // What the box after it says: "Başarılı" with the report's text, or "Hata" with the reason.
    void written(bool success, const QString& message);

protected:
    void run() override;

private:
    SpreadsheetDraft draft_;
    QString path_;
};
