#include "app/reports/label_sheet_worker.h"

#include "core/app_error.h"

LabelSheetWorker::LabelSheetWorker(QList<LabelRecord> labels, QObject* parent)
    : QThread(parent), labels_(std::move(labels)) {}

void LabelSheetWorker::run() {
    try {
        EtiketSihirbazi writer;
        const QString path = writer.pdf_olustur(labels_, [this](qsizetype drawn) {
            emit progressed(int(drawn));
            return !isInterruptionRequested();
        });
        emit written(path);
    } catch (const std::exception& e) {
        emit failed(core::error_text(e));
    }
}
