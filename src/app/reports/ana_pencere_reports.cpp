// The reports page's lists: each reads its rows first, then sets the shared result table's
// columns, fills it and shows its summary box; a failure leaves the table as it was and says why.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "services/report_service.h"

void AnaPencere::_show_report_list(ReportList list) {
    const ServiceResult result = _fill_report_table(list);
    if (!result.success)
        return;
    if (result.extra.contains(extra_key::REPORT_SUMMARY_TITLE))
        prompter().information(this, result.extra.value(extra_key::REPORT_SUMMARY_TITLE).toString(),
                               result.message);
    else
        _islem_sonucunu_duyur(result.message);
}

ServiceResult AnaPencere::_fill_report_table(ReportList list) {
    ServiceResult result = ReportService(db).report_list(list);
    if (!result.success) {
        prompter().warning(this, QStringLiteral("Hata"), result.message);
        return result;
    }
    const QStringList headers = result.extra.value(extra_key::REPORT_HEADERS).toStringList();
    rapor_tablo->setColumnCount(static_cast<int>(headers.size()));
    rapor_tablo->setHorizontalHeaderLabels(headers);
    populate_table(rapor_tablo, result.extra.value(extra_key::DATA).value<sql::Rows>(),
                   result.extra.value(extra_key::REPORT_OVERDUE).toBool());
    _shown_report_list = list;
    return result;
}

void AnaPencere::islem_gecikenleri_goster() {
    _show_report_list(ReportList::overdue);
}

void AnaPencere::islem_cezali_ogrencileri_listele() {
    _show_report_list(ReportList::fined_students);
}

void AnaPencere::islem_en_cok_okunan_goster() {
    _show_report_list(ReportList::most_read);
}

void AnaPencere::islem_odunctekileri_listele() {
    _show_report_list(ReportList::on_loan);
}

void AnaPencere::islem_bugun_iade_listele() {
    _show_report_list(ReportList::due_today);
}

void AnaPencere::islem_rezervasyonlari_listele() {
    _show_report_list(ReportList::reservations);
}

void AnaPencere::islem_sinif_istatistik_goster() {
    _show_report_list(ReportList::loans_per_class);
}
