// The class-list import: PDF files of the national school information system read on a worker,
// compared with the register in a preview, and applied in one transaction once accepted.
#include "app/roster/pdf_import_thread.h"
#include "app/roster/student_sync_preview_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/text_rules.h"
#include "roster/student_sync_service.h"

#include <QApplication>
#include <QStatusBar>

namespace {

QString preview_announcement(const roster::StudentSyncPreview& preview) {
    const roster::StudentSyncCounts counts = preview.counts();
    return QStringLiteral("Önizleme hazır. %1 öğrenci, %2 yeni kayıt, %3 güncelleme, %4 arşiv adayı.")
        .arg(counts.total_students)
        .arg(counts.to_create)
        .arg(counts.to_update)
        .arg(counts.to_archive);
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

    auto* worker = new PDFImportThread(paths, pdf_secili_sinif, this);
    pdf_thread = worker;
    connect(worker, &PDFImportThread::progressUpdated, this,
            [this](int, const QString& metin) { statusBar()->showMessage(metin); });
    connect(worker, &PDFImportThread::importFinished, this, &AnaPencere::_pdf_onizleme_hazir);
    connect(worker, &PDFImportThread::importError, this, &AnaPencere::_pdf_analiz_hatasi);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker->start();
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
