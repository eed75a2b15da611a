// The reads and writes of the class-list synchronisation: the active students it compares, the
// open loans that keep students from being archived, the numbers archived students still hold,
// and the writes of an accepted preview inside one immediate transaction.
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

QSet<std::pair<QString, QString>> DatabaseManager::inactive_student_identities() {
    QSet<std::pair<QString, QString>> identities;
    for (const sql::Row& row : conn.execute(QStringLiteral("SELECT okul_birimi, okul_no FROM Ogrenciler "
                                                           "WHERE durum IS NULL OR durum != 'Aktif'"))
                                   .fetchall())
        identities.insert({row.at(0).toString(), row.at(1).toString()});
    return identities;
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
