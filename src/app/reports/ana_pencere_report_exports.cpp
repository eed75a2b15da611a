// The reports page's spreadsheet exports: a save dialog proposing the report's file name, then
// the report's rows read and written into the workbook on a worker, with a connection of its own,
// behind a progress dialog, and the outcome in a box. Cancelling the save dialog does nothing.
#include "app/reports/spreadsheet_worker.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/long_work.h"
#include "app/shell/prompter.h"
#include "db/database_manager.h"

#include <QProgressDialog>
#include <QTimer>

namespace {

// Shown from half a second on, until the workbook is written; window-modal, so once shown no
// second export or desk action starts meanwhile. The bar follows the rows written; while the
// writer packs the finished rows into the file it shows that it is busy.
QProgressDialog* writing_progress(QWidget& window) {
    QProgressDialog* progress =
        busy_dialog(window, QStringLiteral("Dışa Aktarım"), QStringLiteral("Excel dosyası hazırlanıyor..."));
    QTimer::singleShot(500, progress, &QWidget::show);
    return progress;
}

void show_rows_written(QProgressDialog& progress, qint64 written, qint64 total) {
    if (written >= total) {
        progress.setRange(0, 0);
        return;
    }
    progress.setRange(0, int(total));
    progress.setValue(int(written));
}

} // namespace

void AnaPencere::_export_spreadsheet(SpreadsheetReport report, const LoanRange& range) {
    const QString path = prompter().save_file_name(this, QStringLiteral("Kaydet"),
                                                   ReportService::proposed_file_name(report, range),
                                                   QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    QProgressDialog* progress = writing_progress(*this);
    auto* worker = new SpreadsheetWorker(db.export_reading(), report, range, path, this);
    connect(worker, &SpreadsheetWorker::progressed, progress,
            [progress](qint64 written, qint64 total) { show_rows_written(*progress, written, total); });
    connect(worker, &SpreadsheetWorker::written, this, [this](bool success, const QString& message) {
        if (success)
            prompter().information(this, QStringLiteral("Başarılı"), message);
        else
            prompter().warning(this, QStringLiteral("Hata"), message);
    });
    connect(worker, &QThread::finished, progress, &QObject::deleteLater);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void AnaPencere::islem_rapor_excel_kitaplar() {
    _export_spreadsheet(SpreadsheetReport::books);
}

void AnaPencere::islem_rapor_excel_ogrenciler() {
    _export_spreadsheet(SpreadsheetReport::students);
}

void AnaPencere::islem_rapor_excel_odunc_islemleri() {
    const QString day_format = QStringLiteral("yyyy-MM-dd");
    _export_spreadsheet(SpreadsheetReport::loans, {date_baslangic->date().toString(day_format),
                                                   date_bitis->date().toString(day_format)});
}

void AnaPencere::islem_rapor_excel_rezervasyonlar() {
    _export_spreadsheet(SpreadsheetReport::reservations);
}

void AnaPencere::islem_barkod_etiket_aktar() {
    _export_spreadsheet(SpreadsheetReport::barcode_list);
}
