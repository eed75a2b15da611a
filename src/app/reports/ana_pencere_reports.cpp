// The reports page's lists: each reads its rows first (a list over the whole loan history on the
// list worker, the others at once), then sets the shared result table's columns, fills it and
// shows its summary box; a failure leaves the table as it was and says why. The list asked last
// is the one shown.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/read_worker.h"
#include "db/database_manager.h"
#include "services/report_service.h"

void AnaPencere::_show_report_list(ReportList list) {
    _fill_report_table(list, true);
}

void AnaPencere::_fill_report_table(ReportList list, bool with_summary) {
    const auto own_read = ReportService::list_read_on_own_connection(list);
    if (!own_read) {
        // A list still being read on the worker must not replace this one when it comes.
        if (list_reads)
            list_reads->forget();
        _present_report_list(list, ReportService(db).report_list(list), with_summary);
        return;
    }
    const auto unreadable = [this, list, with_summary](const std::exception& e) {
        _present_report_list(list, ReportService::list_failure(list, e), with_summary);
    };
    _read_worker(list_reads)
        .ask(
            [this, list, with_summary, own_read](sql::Connection& conn) -> ReadWorker::Delivery {
                return [this, list, with_summary, rows = own_read(conn)] {
                    _present_report_list(list, ReportService::list_answer(list, rows), with_summary);
                };
            },
            ReadWorker::as_exception(unreadable));
}

void AnaPencere::_present_report_list(ReportList list, const ServiceResult& result, bool with_summary) {
    if (!result.success) {
        prompter().warning(this, QStringLiteral("Hata"), result.message);
        return;
    }
    const QStringList headers = result.extra.value(extra_key::REPORT_HEADERS).toStringList();
    rapor_tablo->setColumnCount(static_cast<int>(headers.size()));
    rapor_tablo->setHorizontalHeaderLabels(headers);
    populate_table(rapor_tablo, result.extra.value(extra_key::DATA).value<sql::Rows>(),
                   result.extra.value(extra_key::REPORT_OVERDUE).toBool());
    _shown_report_list = list;
    if (!with_summary)
        return;
    if (result.extra.contains(extra_key::REPORT_SUMMARY_TITLE))
        prompter().information(this, result.extra.value(extra_key::REPORT_SUMMARY_TITLE).toString(),
                               result.message);
    else
        _islem_sonucunu_duyur(result.message);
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
