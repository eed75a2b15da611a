#include "app/reports/spreadsheet_worker.h"

SpreadsheetWorker::SpreadsheetWorker(SpreadsheetDraft draft, QString path, QObject* parent)
    : QThread(parent), draft_(std::move(draft)), path_(std::move(path)) {}

void SpreadsheetWorker::run() {
    const ServiceResult result = ReportService::write_draft(draft_, path_);
    // The rows go with the worker's thread, not with the window's.
    draft_ = {};
    emit written(result.success, result.message);
}
