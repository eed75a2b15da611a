#include "app/reports/spreadsheet_worker.h"

#include <utility>

SpreadsheetWorker::SpreadsheetWorker(SpreadsheetDraft draft, QString path, QObject* parent)
    : QThread(parent), draft_(std::move(draft)), path_(std::move(path)) {}

void SpreadsheetWorker::run() {
    // The rows are turned into cells and freed here, not on the window's thread.
    const ServiceResult result = ReportService::write_draft(std::exchange(draft_, {}), path_);
    emit written(result.success, result.message);
}
