// The reads and writes of the class-list synchronisation: the active students it compares, the
// open loans that keep students from being archived, the numbers students outside the comparison
// still hold, and the writes of an accepted preview inside one immediate transaction.
#include "db/database_manager.h"

namespace {

const QString insert_synced_student = QStringLiteral(
    "INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad, sinif, durum) VALUES (?, ?, ?, ?, ?, 'Aktif')");
const QString update_synced_student =
    QStringLiteral("UPDATE Ogrenciler SET okul_no = ?, okul_birimi = ?, ad = ?, "
                   "soyad = ?, sinif = ?, durum = 'Aktif' WHERE ogrenci_id = ?");
const QString archive_synced_student =
    QStringLiteral("UPDATE Ogrenciler SET okul_no = ?, durum = 'Arsiv' WHERE ogrenci_id = ?");

} // namespace

sql::Rows DatabaseManager::roster_active_students(const QString& sinif_filtresi) {
    QString statement = QStringLiteral("SELECT * FROM Ogrenciler WHERE durum='Aktif'");
    sql::Params params;
    if (!sinif_filtresi.isEmpty()) {
        statement += QStringLiteral(" AND UPPER(TRIM(sinif)) = UPPER(TRIM(?))");
        params << sinif_filtresi;
    }
    statement += QStringLiteral(" ORDER BY okul_birimi, okul_no, ogrenci_id");
    return conn.execute(statement, params).fetchall();
}

QSet<qint64> DatabaseManager::students_with_open_loans() {
    QSet<qint64> ids;
    for (const sql::Row& row :
         conn.execute(QStringLiteral(
                          "SELECT DISTINCT ogrenci_id FROM Odunc_Islemleri WHERE teslim_tarihi IS NULL"))
             .fetchall())
        if (!row.at(0).isNull())
            ids.insert(row.at(0).toLongLong());
    return ids;
}

sql::Rows DatabaseManager::roster_students_outside(const QString& sinif_filtresi) {
    // Exactly the rows roster_active_students does not read with the same filter.
    return conn
        .execute(QStringLiteral("SELECT okul_birimi, okul_no, durum, sinif FROM Ogrenciler "
                                "WHERE NOT (COALESCE(durum, '') = 'Aktif' AND (? = '' OR "
                                "COALESCE(UPPER(TRIM(sinif)) = UPPER(TRIM(?)), 0)))"),
                 {sinif_filtresi, sinif_filtresi})
        .fetchall();
}

std::optional<sql::Row> DatabaseManager::student_row(qint64 ogrenci_id) {
    return conn.execute(QStringLiteral("SELECT * FROM Ogrenciler WHERE ogrenci_id=?"), {ogrenci_id})
        .fetchone();
}

void DatabaseManager::run_immediate_transaction(const std::function<void()>& work) {
    try {
        conn.execute(QStringLiteral("BEGIN IMMEDIATE"));
        work();
        conn.commit();
    } catch (const std::exception&) {
        conn.rollback();
        throw;
    }
}

void DatabaseManager::write_roster_sync(const RosterSyncWrites& writes) {
    for (const RosterStudentValues& s : writes.creates)
        conn.execute(insert_synced_student, {s.okul_no, s.okul_birimi, s.ad, s.soyad, s.sinif});
    for (const auto& [id, s] : writes.updates)
        conn.execute(update_synced_student, {s.okul_no, s.okul_birimi, s.ad, s.soyad, s.sinif, id});
    for (const auto& [id, retired_no] : writes.archives)
        conn.execute(archive_synced_student, {retired_no, id});
}
