/*
 * Runs the report service's blocking write on this thread and turns its callbacks into signals,
 * with the thread's interruption flag as the cancel check.
 */
#include "app/reports/spreadsheet_worker.h"

#include <utility>

SpreadsheetWorker::SpreadsheetWorker(ExportReading reading, SpreadsheetReport report, LoanRange range,
                                     QString path, QObject* parent)
    : QThread(parent), reading_(std::move(reading)), report_(report), range_(std::move(range)),
      path_(std::move(path)) {}

void SpreadsheetWorker::run() {
    const ServiceResult result = ReportService::write_spreadsheet(
        reading_, report_, path_, range_,
        [this](qint64 written, qint64 total) { emit progressed(written, total); },
        [this] { return isInterruptionRequested(); });
    // Cancelling is the one outcome without a signal; a failure still emits, with `success` false.
    if (result.code != result_code::CANCELLED)
        emit written(result.success, result.message);
}
