// The spreadsheet reports: their sources, file names, headers and answers.
#include "services/report_service.h"

#include "core/app_error.h"
#include "core/app_log_channel.h"
#include "db/database_manager.h"
#include "platform/xlsx_writer.h"

#include <utility>

namespace {

struct ExportSpec {
    QString file_name;
    QStringList headers;
    QString success_text;
    QString failure_prefix;
};

const QString saved = QStringLiteral("Kaydedildi.");

ExportSpec spec_of(SpreadsheetReport report, const LoanRange& range) {
    switch (report) {
    case SpreadsheetReport::books:
        return {QStringLiteral("Kitaplar.xlsx"),
                {QStringLiteral("Kitap ID"), QStringLiteral("ISBN"), QStringLiteral("Kitap Adı"),
                 QStringLiteral("Yazar"), QStringLiteral("Yayınevi"), QStringLiteral("Baskı Yılı"),
                 QStringLiteral("Kategori"), QStringLiteral("Çevirmen"), QStringLiteral("Sayfa Sayısı"),
                 QStringLiteral("Dil"), QStringLiteral("Raf No"), QStringLiteral("Durum"),
                 QStringLiteral("Kapak URL")},
                saved,
                {}};
    case SpreadsheetReport::students:
        return {QStringLiteral("Ogrenciler.xlsx"),
                {QStringLiteral("Okul No"), QStringLiteral("Ad"), QStringLiteral("Soyad"),
                 QStringLiteral("Sınıf")},
                saved,
                {}};
    case SpreadsheetReport::loans:
        return {QStringLiteral("OduncGecmisi_") + range.start + u'_' + range.end + QStringLiteral(".xlsx"),
                {QStringLiteral("İşlem ID"), QStringLiteral("Kitap ID"), QStringLiteral("Kitap Adı"),
                 QStringLiteral("ISBN"), QStringLiteral("Okul No"), QStringLiteral("Ad"),
                 QStringLiteral("Soyad"), QStringLiteral("Sınıf"), QStringLiteral("Alış Tarihi"),
                 QStringLiteral("Son Teslim Tarihi"), QStringLiteral("Teslim Edilen Tarih")},
                QStringLiteral("Seçili tarih aralığındaki veriler başarıyla kaydedildi."),
                QStringLiteral("Dışa aktarım sırasında hata oluştu:\n")};
    case SpreadsheetReport::reservations:
        return {QStringLiteral("Rezervasyonlar.xlsx"),
                {QStringLiteral("Kitap Adı"), QStringLiteral("ISBN"), QStringLiteral("Öğrenci Ad"),
                 QStringLiteral("Soyad"), QStringLiteral("Sınıf"), QStringLiteral("Tarih"),
                 QStringLiteral("Durum")},
                saved,
                {}};
    case SpreadsheetReport::barcode_list:
        return {QStringLiteral("BarkodListesi.xlsx"),
                {QStringLiteral("kitap_id"), QStringLiteral("kitap_adi")},
                QStringLiteral("Barkod listesi kaydedildi."),
                {}};
    }
    throw core::AppError(QStringLiteral("Bilinmeyen rapor."));
}

sql::Rows read_rows(DatabaseManager& db, SpreadsheetReport report, const LoanRange& range,
                    const std::function<bool()>& between_steps) {
    switch (report) {
    case SpreadsheetReport::books:
        return db.get_all_books(between_steps);
    case SpreadsheetReport::students:
        return db.get_all_students();
    case SpreadsheetReport::loans:
        return db.get_all_loans_for_export(range.start, range.end, between_steps);
    case SpreadsheetReport::reservations:
        return db.get_all_reservations();
    case SpreadsheetReport::barcode_list:
        return db.get_barcode_label_data(between_steps);
    }
    return {};
}

} // namespace

QString ReportService::proposed_file_name(SpreadsheetReport report, const LoanRange& range) {
    return spec_of(report, range).file_name;
}

ServiceResult ReportService::write_spreadsheet(SpreadsheetReport report, const QString& path,
                                               const LoanRange& range) {
    SpreadsheetDraft draft;
    const ServiceResult read = draft_spreadsheet(report, range, draft);
    return read.success ? write_draft(std::move(draft), path) : read;
}

ServiceResult ReportService::draft_spreadsheet(SpreadsheetReport report, const LoanRange& range,
                                               SpreadsheetDraft& draft,
                                               const std::function<bool()>& between_steps) {
    const ExportSpec spec = spec_of(report, range);
    draft = {spec.headers, {}, spec.success_text, spec.failure_prefix};
    try {
        draft.rows = read_rows(db, report, range, between_steps);
        return ServiceResult(true, QString());
    } catch (const std::exception& e) {
        const QString message = spec.failure_prefix + core::error_text(e);
        core::app_log_error(message, e);
        return ServiceResult(false, message, result_code::EXCEPTION);
    }
}

ServiceResult ReportService::write_draft(SpreadsheetDraft draft, const QString& path) {
    try {
        platform::xlsx::Sheet sheet{
            QStringLiteral("Sheet1"), draft.headers, {}, platform::xlsx::HeaderStyle::bold_bordered};
        sheet.rows.reserve(draft.rows.size());
        for (const sql::Row& row : std::exchange(draft.rows, {}))
            sheet.rows.append(row.values());
        platform::xlsx::write_workbook(path, {sheet});
        return ServiceResult(true, draft.success_text);
    } catch (const std::exception& e) {
        const QString message = draft.failure_prefix + core::error_text(e);
        core::app_log_error(message, e);
        return ServiceResult(false, message, result_code::EXCEPTION);
    }
}
