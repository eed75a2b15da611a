// The statistics page's and the longer report lists' reads, on whichever connection the caller
// holds. Where the asked order leaves rows tied, a name or an id breaks the tie, so a list never
// changes order between two calls.
#include "db/report_reads.h"

#include "core/app_error.h"
#include "core/output.h"

namespace report_reads {

namespace {

// The rows of `read`, or none when they cannot be read: the failure is printed after `failure`
// and the page shows that part empty. A read stopped because its rows are no longer wanted is
// no failure of the read: that goes on up to whoever stopped it.
sql::Rows rows_or_none(const std::function<sql::Rows()>& read, const QString& failure) {
    try {
        return read();
    } catch (const sql::Error& e) {
        if (e.is_stop())
            throw;
        core::print_line(failure + core::error_text(e));
    } catch (const std::exception& e) {
        core::print_line(failure + core::error_text(e));
    }
    return {};
}

} // namespace

QString waiting_reservations_select() {
    // Once per distinct title stored under the reservation's ISBN; not at all without a copy.
    return QStringLiteral("SELECT K.kitap_adi AS kitap_adi, R.isbn AS isbn, O.ad AS ad, O.soyad AS soyad,"
                          " O.sinif AS sinif, R.tarih AS tarih, R.durum AS durum"
                          " FROM Rezervasyonlar R JOIN Ogrenciler O ON R.ogrenci_id = O.ogrenci_id"
                          " JOIN (SELECT DISTINCT isbn, kitap_adi FROM Kitaplar) K ON R.isbn = K.isbn"
                          " WHERE R.durum = 'Bekliyor'");
}

QString waiting_reservations_order() {
    return QStringLiteral(" ORDER BY R.tarih ASC, R.rez_id ASC, K.kitap_adi ASC");
}

sql::Rows waiting_reservations(sql::Connection& conn) {
    return conn.execute(waiting_reservations_select() + waiting_reservations_order()).fetchall();
}

sql::Rows stats_by_class(sql::Connection& conn) {
    return conn
        .execute(
            QStringLiteral("SELECT O.sinif AS sinif, COUNT(*) AS toplam_odunc"
                           " FROM Odunc_Islemleri I JOIN Ogrenciler O ON I.ogrenci_id = O.ogrenci_id"
                           " WHERE O.durum = 'Aktif' GROUP BY O.sinif ORDER BY toplam_odunc DESC, sinif ASC"))
        .fetchall();
}

sql::Rows monthly_reading_trend(sql::Connection& conn) {
    // The loans are counted per lending day first, which walks the lending-day index alone, and
    // each day's month is read once. Equal days have equal months, so the counts are the same as
    // reading the month of every loan.
    const auto read = [&conn] {
        return conn
            .execute(QStringLiteral("SELECT strftime('%Y-%m', alis_tarihi) AS ay, SUM(adet) AS adet FROM"
                                    " (SELECT alis_tarihi, COUNT(*) AS adet FROM Odunc_Islemleri"
                                    " GROUP BY alis_tarihi) GROUP BY ay ORDER BY ay ASC"))
            .fetchall();
    };
    return rows_or_none(read, QStringLiteral("Aylık trend çekme hatası: "));
}

sql::Rows category_distribution(sql::Connection& conn) {
    const auto read = [&conn] {
        return conn
            .execute(QStringLiteral("SELECT kategori, COUNT(*) AS adet FROM Kitaplar"
                                    " WHERE kategori IS NOT NULL AND kategori != ''"
                                    " GROUP BY kategori ORDER BY adet DESC, kategori ASC"))
            .fetchall();
    };
    return rows_or_none(read, QStringLiteral("Kategori dağılımı çekme hatası: "));
}

sql::Rows most_read_books(sql::Connection& conn, int limit) {
    // Loans are counted per copy first (along the copy index), so only one row per copy meets
    // the title grouping. Title and author as the group's first loan has them: the single MIN
    // makes the bare columns come from the copy holding that loan.
    return conn
        .execute(QStringLiteral("SELECT kitap_adi, yazar, toplam FROM ("
                                "SELECT K.kitap_adi AS kitap_adi, K.yazar AS yazar, SUM(L.adet) AS toplam,"
                                " MIN(L.ilk_islem) AS ilk_islem"
                                " FROM (SELECT kitap_id, COUNT(*) AS adet, MIN(islem_id) AS ilk_islem"
                                " FROM Odunc_Islemleri GROUP BY kitap_id) L"
                                " JOIN Kitaplar K ON L.kitap_id = K.kitap_id"
                                " GROUP BY UPPER(TRIM(K.kitap_adi)), UPPER(TRIM(K.yazar)))"
                                " ORDER BY toplam DESC, kitap_adi ASC, ilk_islem ASC LIMIT ?"),
                 {limit})
        .fetchall();
}

sql::Rows whole_ledger(sql::Connection& conn) {
    return conn
        .execute(
            QStringLiteral("SELECT d.id, d.islem_tarihi, d.islem_tipi, d.aciklama, d.xp_degeri, d.tl_degeri, "
                           "o.ad, o.soyad, o.okul_no FROM DisiplinKayitlari d "
                           "LEFT JOIN Ogrenciler o ON o.ogrenci_id = d.ogrenci_id "
                           "ORDER BY d.islem_tarihi DESC"))
        .fetchall();
}

sql::Rows label_days(sql::Connection& conn) {
    return conn
        .execute(QStringLiteral(
            "SELECT kayit_tarihi, COUNT(*) FROM Kitaplar GROUP BY kayit_tarihi ORDER BY kayit_tarihi DESC"))
        .fetchall();
}

void print_whole_ledger_failure(const std::exception& e) {
    core::print_line(QStringLiteral("Tüm disiplin kaydı getirme hatası: ") + core::error_text(e));
}

} // namespace report_reads
