// The window's result tables and the student list with its live search.
#include "app/shell/ana_pencere.h"
#include "core/text_rules.h"
#include "pages/result_table.h"
#include "services/student_service.h"

QTableWidget* AnaPencere::create_table_widget(const QStringList& headers, const QString& accessible_name) {
    return result_table::create(headers, accessible_name);
}

void AnaPencere::populate_table(QTableWidget* table, const sql::Rows& data, bool gecikmis) {
    result_table::fill(table, data, gecikmis);
}

// When the read fails the table keeps its earlier rows and nothing is reported.
void AnaPencere::islem_ogrenci_listele() {
    const ServiceResult result = service_student->list_all_students();
    if (result.success)
        populate_table(ogrenci_listesi_tablo, result.extra.value(extra_key::DATA).value<sql::Rows>());
}

// One filled field is enough for a search. Fields that are empty or hold only spaces count as no
// filter, and with both so the full list comes back; clearing the search therefore restores it.
void AnaPencere::islem_ogrenci_gelismis_arama() {
    const QString ad = core::py_strip(ogr_arama_ad_giris->text());
    const QString sinif = core::py_strip(ogr_arama_sinif_giris->text());
    if (ad.isEmpty() && sinif.isEmpty()) {
        islem_ogrenci_listele();
        return;
    }
    const ServiceResult result = service_student->search_students(ad, sinif);
    // As with the full list, a failed search leaves the rows already shown.
    if (result.success)
        populate_table(ogrenci_listesi_tablo, result.extra.value(extra_key::DATA).value<sql::Rows>());
}
