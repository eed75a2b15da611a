// The reports page's spreadsheet exports: a save dialog proposing the report's file name, then
// the workbook written whole and the outcome in a box. Cancelling the dialog does nothing.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "services/report_service.h"

void AnaPencere::_export_spreadsheet(SpreadsheetReport report, const LoanRange& range) {
    const QString path = prompter().save_file_name(this, QStringLiteral("Kaydet"),
                                                   ReportService::proposed_file_name(report, range),
                                                   QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    const ServiceResult result = ReportService(db).write_spreadsheet(report, path, range);
    if (result.success)
        prompter().information(this, QStringLiteral("Başarılı"), result.message);
    else
        prompter().warning(this, QStringLiteral("Hata"), result.message);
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
