/*
 * Reads the PDFs one after another on this thread, gathering rows and per-file errors, and reports
 * through signals. A run ends with one result, one error, or silently when stopped.
 */
#include "app/roster/pdf_import_thread.h"

#include "core/app_error.h"
#include "roster/student_pdf_parser.h"

#include <QFileInfo>

PDFImportThread::PDFImportThread(const QStringList& paths, std::optional<QString> class_filter,
                                 ClassListReading reading_, QObject* parent)
    : QThread(parent), pdf_paths(paths), sinif_filtresi(std::move(class_filter)),
      reading(std::move(reading_)) {
    // Queued signals copy their arguments between threads, which needs these types registered
    // before the first emit.
    qRegisterMetaType<QList<roster::StudentPdfRow>>();
    qRegisterMetaType<QList<roster::PdfFileError>>();
    qRegisterMetaType<std::optional<QString>>();
}

void PDFImportThread::stop() {
    stop_requested_ = true;
}

bool PDFImportThread::stopped() const {
    return stop_requested_ || isInterruptionRequested();
}

void PDFImportThread::run() {
    try {
        // At least 1, so it can serve as the divisor below.
        const qsizetype total = std::max<qsizetype>(pdf_paths.size(), 1);
        QList<roster::StudentPdfRow> rows;
        QList<roster::PdfFileError> errors;
        const auto stop = [this] {
            return stopped();
        };
        for (qsizetype i = 0; i < pdf_paths.size(); ++i) {
            const QString name = QFileInfo(pdf_paths[i]).fileName();
            // The percentage counts files already done: with three files it shows 0, 33 and 66,
            // and 100 only after the loop.
            emit progressUpdated(
                int(double(i) * 100.0 / double(total)),
                QStringLiteral("%1/%2: %3 analiz ediliyor...").arg(i + 1).arg(total).arg(name));
            const QList<roster::StudentPdfRow> file_rows = reading.read(pdf_paths[i], stop);
            // Tested before the rows, because a stopped read also comes back empty and would be
            // recorded as an unreadable file.
            if (stopped())
                return;
            if (file_rows.isEmpty())
                errors << roster::unreadable_file_error(name);
            rows << file_rows;
        }
        emit progressUpdated(100, QStringLiteral("PDF önizlemesi hazır."));
        emit importFinished(rows, errors, sinif_filtresi);
    } catch (const std::exception& e) {
        // An exception leaving `run` would end the program.
        emit importError(QStringLiteral("PDF analiz hatası: ") + core::error_text(e));
    }
}
