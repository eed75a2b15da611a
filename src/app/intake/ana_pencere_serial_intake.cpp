// The serial ISBN mode: a stack of books is scanned, each distinct code looked up once on a
// worker thread, every copy numbered, reviewed and, once approved, added.
#include "app/intake/serial_lookup_thread.h"
#include "app/intake/serial_scan_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"

#include <QProgressDialog>

// Runs from the scan dialog to the start of the worker; the rest follows in _seri_sorgu_bitti() or
// _seri_sorgu_hata(). No inventory number is fetched here, unlike in the photo batch, because
// numbering waits for the lookup results.
void AnaPencere::islem_seri_isbn_modu() {
    // One run at a time: a hidden progress dialog does not mean the lookups have ended.
    if (serial_thread && serial_thread->isRunning())
        return;
    SerialScanDialog scanning(this);
    if (prompter().exec(scanning) != QDialog::Accepted)
        return;
    // The dialog can be accepted with nothing scanned; stopping here avoids starting a worker with
    // no codes.
    if (scanning.get_data().isEmpty()) {
        prompter().information(this, QStringLiteral("Bilgi"),
                               QStringLiteral("Herhangi bir barkod okutulmadı."));
        return;
    }
    // The previous run's dialog was closed but still belongs to this window, so it is released
    // before the pointer is reused.
    if (progress_serial)
        progress_serial->deleteLater();
    progress_serial = new QProgressDialog(QStringLiteral("Kitap bilgileri internetten alınıyor..."),
                                          QStringLiteral("İptal"), 0, 100, this);
    progress_serial->setWindowModality(Qt::WindowModal);
    progress_serial->setValue(0);
    progress_serial->show();

    auto* worker = new SerialLookupThread(scanning.get_data(), _intake_lookup_sources(), this);
    serial_thread = worker;
    connect(worker, &SerialLookupThread::progressUpdated, this, [this](int percent, const QString& text) {
        if (!progress_serial)
            return;
        progress_serial->setValue(percent);
        progress_serial->setLabelText(text);
    });
    connect(worker, &SerialLookupThread::lookupFinished, this, &AnaPencere::_seri_sorgu_bitti);
    connect(worker, &SerialLookupThread::lookupError, this, &AnaPencere::_seri_sorgu_hata);
    // The worker deletes itself through the event loop once its thread has ended, so no slot here
    // has to free it.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Nothing has been numbered or added at this point, so closing the progress dialog and showing the
// error is all the clean-up needed.
void AnaPencere::_seri_sorgu_hata(const QString& err) {
    if (progress_serial)
        progress_serial->close();
    prompter().critical(this, QStringLiteral("Hata"), err);
}

void AnaPencere::_seri_sorgu_bitti(const QList<intake::SerialLookupRow>& results) {
    if (progress_serial)
        progress_serial->close();
    // The first free number is read after the lookups, so copies added while they ran are already
    // counted. If it cannot be read, the error has been shown and the results are dropped.
    std::optional<InventoryNumbers> numbering = _first_free_inventory_numbers();
    if (!numbering)
        return;
    // numbering is a local value used for this one list; the numbers become real only when
    // approved copies are added.
    QList<intake::BulkReviewRow> rows = intake::serial_review_rows(results, *numbering);
    // With no rows there is nothing to review, and the run ends without a message.
    if (rows.isEmpty())
        return;
    _review_and_add(rows, QStringLiteral(" kitap başarıyla kaydedildi."));
}
