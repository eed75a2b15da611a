// The counts the cloud-migration package adds to the home page's counters.
#include "db/database_manager.h"

namespace {

// A count the manifest carries even when its table is missing: then it counts 0.
qint64 count_or_zero(sql::Connection& conn, const QString& statement) {
    try {
        const auto row = conn.execute(statement).fetchone();
        return row ? row->at(0).toLongLong() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

DatabaseManager::MigrationCounts DatabaseManager::get_migration_counts() {
    MigrationCounts counts;
    counts.aktif_rezervasyon = count_or_zero(
        conn, QStringLiteral("SELECT COUNT(*) FROM Rezervasyonlar WHERE durum IN ('Bekliyor', 'Hazir')"));
    counts.disiplin_kaydi = count_or_zero(conn, QStringLiteral("SELECT COUNT(*) FROM DisiplinKayitlari"));
    counts.kasa_islemi = count_or_zero(conn, QStringLiteral("SELECT COUNT(*) FROM KasaIslemleri"));
    return counts;
}
