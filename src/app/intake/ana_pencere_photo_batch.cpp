// The photo batch: a set of cover photos becomes proposed copies (ISBN read, book looked up,
// inventory id numbered) on a worker thread; the librarian reviews them and the approved ones
// are added.
#include "app/books/barcode_scan.h"
#include "app/intake/bulk_image_processor.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"

#include <QApplication>
#include <QProgressDialog>

void AnaPencere::islem_toplu_foto_yukle() {
    // A second batch would replace progress and bulk_process_thread while the first worker still
    // reports to them.
    if (bulk_process_thread && bulk_process_thread->isRunning())
        return;
    const QStringList paths = prompter().open_file_names(this, QStringLiteral("Seç"), QString(),
                                                         QStringLiteral("Resim (*.png *.jpg *.jpeg *.bmp)"));
    if (paths.isEmpty())
        return;
    // The worker numbers the copies it finds; without a first number no batch starts.
    const std::optional<InventoryNumbers> numbering = _first_free_inventory_numbers();
    if (!numbering)
        return;
    // This cursor stays for the whole batch. Each of the two end slots restores it once, and the
    // worker sends exactly one of their signals, so the override stack stays balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The dialog of an earlier batch is only closed when that batch ends, and is a child of this
    // window; without this the old ones would pile up.
    if (progress)
        progress->deleteLater();
    progress = new QProgressDialog(QStringLiteral("İşleniyor..."), QStringLiteral("İptal"), 0, 100, this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setValue(0);

    auto* worker = new BulkImageProcessor(
        barcode_reader_program.isEmpty() ? BarcodeScan::default_reader_program() : barcode_reader_program,
        paths, _intake_lookup_sources(), *numbering, this);
    bulk_process_thread = worker;
    connect(worker, &BulkImageProcessor::progressUpdated, this, &AnaPencere::_islem_toplu_progress_guncelle);
    connect(worker, &BulkImageProcessor::processingFinished, this, &AnaPencere::_islem_toplu_foto_bitti);
    connect(worker, &BulkImageProcessor::processingError, this, &AnaPencere::_islem_toplu_foto_hata);
    // The direct connection runs stop() at once in the emitting thread. That is enough because it
    // only sets an atomic flag, and the worker's run() has no event loop that could take a queued
    // call.
    connect(progress, &QProgressDialog::canceled, worker, &BulkImageProcessor::stop, Qt::DirectConnection);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    progress->show();
}

void AnaPencere::_islem_toplu_progress_guncelle(int value, const QString& text) {
    if (!progress)
        return;
    progress->setValue(value);
    progress->setLabelText(text);
}

// A cancel ends here too: the worker throws it as an error, so the librarian sees the cancel text
// in this box and no rows are reviewed.
void AnaPencere::_islem_toplu_foto_hata(const QString& error_msg) {
    if (progress)
        progress->close();
    QApplication::restoreOverrideCursor();
    prompter().critical(this, QStringLiteral("Hata"), error_msg);
    bulk_process_thread = nullptr;
}

void AnaPencere::_islem_toplu_foto_bitti(const QList<intake::BulkReviewRow>& review_data) {
    // Closing a progress dialog can emit canceled and so reach stop(); the worker made its last
    // test before sending this report, so the rows are kept.
    if (progress)
        progress->close();
    // Restored before the review opens, so the librarian does not work in it under a wait cursor.
    QApplication::restoreOverrideCursor();
    // A copy, because the signal hands over a const list and the review takes one it may change.
    QList<intake::BulkReviewRow> rows = review_data;
    _review_and_add(rows, QStringLiteral(" kitap eklendi."));
    bulk_process_thread = nullptr;
}
