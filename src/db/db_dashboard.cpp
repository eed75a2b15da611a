// Home-page counters and the cash box. The cash box is one setting, `kasa_bakiye`: the money
// collected in TL, as decimal text.
#include "db/database_manager.h"

#include "core/output.h"
#include "core/py_text.h"
#include "rules/date_text.h"

namespace {

const QString cash_key = QStringLiteral("kasa_bakiye");
const QString empty_cash = QStringLiteral("0.0");

// The single value of a COUNT query; 0 when it answers no row.
qint64 count_of(sql::Connection& conn, const QString& statement, const sql::Params& params = {}) {
    const auto row = conn.execute(statement, params).fetchone();
    return row ? row->at(0).toLongLong() : 0;
}

// A counter the page shows even when its query fails: then it counts 0.
qint64 count_or_zero(sql::Connection& conn, const QString& statement, const sql::Params& params = {}) {
    try {
        return count_of(conn, statement, params);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

qint64 DatabaseManager::get_total_students() {
    return count_or_zero(conn, QStringLiteral("SELECT COUNT(*) FROM Ogrenciler WHERE durum = 'Aktif'"));
}

qint64 DatabaseManager::get_total_books() {
    return count_or_zero(conn, QStringLiteral("SELECT COUNT(*) FROM Kitaplar"));
}

qint64 DatabaseManager::get_overdue_count() {
    return count_or_zero(conn,
                         QStringLiteral("SELECT COUNT(*) FROM Odunc_Islemleri "
                                        "WHERE teslim_tarihi IS NULL AND son_teslim_tarihi < ?"),
                         {services::today_iso_text()});
}

DatabaseManager::DashboardStats DatabaseManager::get_dashboard_stats() {
    DashboardStats stats;
    stats.toplam_kitap = get_total_books();
    stats.toplam_ogrenci = get_total_students();
    stats.bugun_iade = get_books_due_today(); // its failure reaches the caller
    try {
        stats.oduncte_olan = count_of(
            conn, QStringLiteral("SELECT COUNT(*) FROM Odunc_Islemleri WHERE teslim_tarihi IS NULL"));
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
    stats.geciken_kitaplar = get_overdue_count();
    return stats;
}

std::pair<double, double> DatabaseManager::get_toplam_kasa_ozeti() {
    try {
        const double balance = core::py_float_or_raise(get_ayar(cash_key, empty_cash));
        const auto pending =
            conn.execute(QStringLiteral("SELECT SUM(ceza_borcu) AS tahsil_bekleyen FROM Ogrenciler "
                                        "WHERE ceza_borcu > 0"))
                .fetchone();
        const QVariant sum = pending ? (*pending)[u"tahsil_bekleyen"] : QVariant();
        return {balance, core::is_none(sum) ? 0.0 : core::py_float_or_raise(sum)};
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Kasa özet hatası: ") + core::error_text(e));
        return {0.0, 0.0};
    }
}

bool DatabaseManager::kasa_tahsilat_yap(const QVariant& miktar) {
    try {
        return set_ayar(cash_key, _cash_after(core::py_float_or_raise(miktar)));
    } catch (const std::exception&) {
        return false;
    }
}

double DatabaseManager::_cash_after(double miktar) {
    // A balance that could not be read must not be replaced by the amount alone: only a missing
    // key starts from an empty box.
    const std::optional<QVariant> stored = read_ayar(cash_key);
    return core::py_float_or_raise(stored.value_or(empty_cash)) + miktar;
}

bool DatabaseManager::take_payment(qint64 ogrenci_id, double miktar, double kalan_borc) {
    try {
        sql::WriteGuard guard(conn);
        _write_ayar(cash_key, _cash_after(miktar));
        conn.execute(QStringLiteral("UPDATE Ogrenciler SET ceza_borcu = ? WHERE ogrenci_id = ?"),
                     {kalan_borc, ogrenci_id});
        guard.commit();
        return true;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Tahsilat hatası: ") + core::error_text(e));
        return false;
    }
}

bool DatabaseManager::butceyi_kitaba_donustur() {
    return set_ayar(cash_key, empty_cash);
}
