// The class-list import: PDF files of the national school information system read on a worker,
// compared with the register in a preview, and applied in one transaction once accepted.
#include "app/roster/pdf_import_thread.h"
#include "app/roster/student_sync_preview_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/text_rules.h"
#include "roster/student_sync_service.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QStatusBar>

#include <memory>

namespace {

QString preview_announcement(const roster::StudentSyncPreview& preview) {
    const roster::StudentSyncCounts counts = preview.counts();
    return QStringLiteral("Önizleme hazır. %1 öğrenci, %2 yeni kayıt, %3 güncelleme, %4 arşiv adayı.")
        .arg(counts.total_students)
        .arg(counts.to_create)
        .arg(counts.to_update)
        .arg(counts.to_archive);
}

// Window-modal, so the import runs with the window answering but no second desk action
// started under it; its button stops the reading.
QProgressDialog* reading_progress(QWidget& window) {
    auto* progress = new QProgressDialog(QString(), QStringLiteral("İptal"), 0, 100, &window);
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    return progress;
}

QString applied_text(const ServiceResult& result) {
    const auto count = [&](const QString& key) {
        return QString::number(result.extra.value(key).toLongLong());
    };
    return QStringLiteral("Öğrenci senkronizasyonu tamamlandı. Yeni kayıt: ") + count(extra_key::CREATED) +
           QStringLiteral(". Güncellenen: ") + count(extra_key::UPDATED) + QStringLiteral(". Arşivlenen: ") +
           count(extra_key::ARCHIVED) + QStringLiteral(". Korunan: ") + count(extra_key::ARCHIVE_SKIPPED) +
           u'.';
}

} // namespace

void AnaPencere::islem_pdf_yukle() {
    const QStringList paths =
        prompter().open_file_names(this, QStringLiteral("E-Okul Öğrenci PDF Dosyalarını Seç"), QString(),
                                   QStringLiteral("PDF Dosyaları (*.pdf)"));
    if (paths.isEmpty())
        return;
    const std::optional<QString> typed = _ask_text(
        QStringLiteral("Sınıf Filtresi (Opsiyonel)"),
        QStringLiteral("Sadece belirli bir sınıfı güncellemek isterseniz tam sınıf etiketini yazın "
                       "(örnek: 10/A (AL)).\nTüm okulu güncellemek için boş bırakıp Tamam düğmesine "
                       "basın:"));
    if (!typed)
        return;
    // Upper-cased as the class lists' classes are, so the filter reads as they do.
    const QString filter = core::turkish_upper(core::py_strip(*typed));
    pdf_secili_sinif = filter.isEmpty() ? std::nullopt : std::optional<QString>(filter);

    ClassListReading reading;
    if (!pdf_reader_program.isEmpty())
        reading.reader_program = pdf_reader_program;
    auto* worker = new PDFImportThread(paths, pdf_secili_sinif, reading, this);
    pdf_thread = worker;
    QPointer<QProgressDialog> progress = reading_progress(*this);
    // The import ends once: with its result, its error, the librarian's cancel, or the worker
    // stopped as the window closes. Its progress then goes without a word (a closed progress
    // dialog reports itself cancelled) and its wait cursor with it.
    const auto ended = std::make_shared<bool>(false);
    const auto end = [progress, ended](bool restore_cursor) {
        if (*ended)
            return false;
        *ended = true;
        if (progress) {
            progress->disconnect();
            progress->deleteLater();
        }
        if (restore_cursor)
            QApplication::restoreOverrideCursor();
        return true;
    };
    // A progress line still queued when the import ended would hide the cancel's message.
    connect(worker, &PDFImportThread::progressUpdated, this,
            [this, progress, ended](int yuzde, const QString& metin) {
                if (*ended)
                    return;
                statusBar()->showMessage(metin);
                if (progress) {
                    progress->setValue(yuzde);
                    progress->setLabelText(metin);
                }
            });
    // A result that comes after the import was stopped (cancelled, or the window closing and
    // its database with it) is dropped: nothing reads the register for it.
    const QPointer<PDFImportThread> sender = worker;
    connect(worker, &PDFImportThread::importFinished, this,
            [this, sender, end](const QList<roster::StudentPdfRow>& ogrenciler,
                                const QList<roster::PdfFileError>& file_errors,
                                const std::optional<QString>& sinif_filtresi) {
                if (sender && !sender->stopped() && end(false))
                    _pdf_onizleme_hazir(ogrenciler, file_errors, sinif_filtresi);
            });
    connect(worker, &PDFImportThread::importError, this, [this, sender, end](const QString& mesaj) {
        if (sender && !sender->stopped() && end(false))
            _pdf_analiz_hatasi(mesaj);
    });
    connect(progress, &QProgressDialog::canceled, this, [this, sender, end] {
        if (sender)
            sender->stop();
        if (!end(true))
            return;
        const QString cancelled = QStringLiteral("İşlem iptal edildi.");
        statusBar()->showMessage(cancelled, 5000);
        _ekran_okuyucu_anonsu_yap(cancelled);
    });
    connect(worker, &QThread::finished, this, [end] { end(true); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker->start();
    progress->show();
}

void AnaPencere::_pdf_onizleme_hazir(const QList<roster::StudentPdfRow>& ogrenciler,
                                     const QList<roster::PdfFileError>& file_errors,
                                     const std::optional<QString>& sinif_filtresi) {
    QApplication::restoreOverrideCursor();
    roster::StudentSyncService service(db);
    const roster::StudentSyncPreview preview =
        service.build_preview(ogrenciler, file_errors, sinif_filtresi.value_or(QString()));
    statusBar()->showMessage(QStringLiteral("Öğrenci senkronizasyonu önizlemesi hazır."), 5000);
    _ekran_okuyucu_anonsu_yap(preview_announcement(preview));

    StudentSyncPreviewDialog dialog(preview, this);
    if (prompter().exec(dialog) != QDialog::Accepted)
        return;
    const ServiceResult result = service.apply_preview(preview);
    if (!result.success) {
        _ekran_okuyucu_anonsu_yap(result.message);
        prompter().critical(this, QStringLiteral("Senkronizasyon Uygulanamadı"), result.message);
        return;
    }
    const QString text = applied_text(result);
    statusBar()->showMessage(text, 8000);
    _ekran_okuyucu_anonsu_yap(text);
    prompter().information(this, QStringLiteral("Senkronizasyon Sonucu"), text);
    islem_ogrenci_listele();
    refresh_after_circulation_change();
}

void AnaPencere::_pdf_analiz_hatasi(const QString& mesaj) {
    QApplication::restoreOverrideCursor();
    const QString failed = QStringLiteral("PDF analizi tamamlanamadı.");
    statusBar()->showMessage(failed, 5000);
    _ekran_okuyucu_anonsu_yap(failed);
    prompter().critical(this, QStringLiteral("PDF Analiz Hatası"), mesaj);
}
