// The reads and writes of the class-list synchronisation: the active students it compares, the
// numbers students outside the comparison still hold, and the writes of an accepted preview
// inside one immediate transaction.
#include "db/class_selection.h"
#include "db/database_manager.h"

namespace {

// Reads both sides of a class-list comparison and applies its accepted result. One read gives the
// active students of the filter, the other gives every remaining student; both leave the class
// match to rows_of_class, so the two lists cannot disagree about who belongs to a class.
// write_roster_sync neither begins nor commits, so it is all-or-nothing only as the work of a
// surrounding transaction such as run_immediate_transaction.
const QString insert_synced_student = QStringLiteral(
    "INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad, sinif, durum) VALUES (?, ?, ?, ?, ?, 'Aktif')");
// Setting durum brings an archived student back under the old ogrenci_id, so loans that point to
// that id stay with the student.
const QString update_synced_student =
    QStringLiteral("UPDATE Ogrenciler SET okul_no = ?, okul_birimi = ?, ad = ?, "
                   "soyad = ?, sinif = ?, durum = 'Aktif' WHERE ogrenci_id = ?");
// UNIQUE (okul_birimi, okul_no) counts archived rows too; the number written here is the one the
// row goes on occupying.
const QString archive_synced_student =
    QStringLiteral("UPDATE Ogrenciler SET okul_no = ?, durum = 'Arsiv' WHERE ogrenci_id = ?");

} // namespace

sql::Rows DatabaseManager::roster_active_students(const QString& sinif_filtresi) {
    const sql::Rows active = conn.execute(QStringLiteral("SELECT * FROM Ogrenciler WHERE durum='Aktif' "
                                                         "ORDER BY okul_birimi, okul_no, ogrenci_id"))
                                 .fetchall();
    return sinif_filtresi.isEmpty() ? active : db_detail::rows_of_class(active, sinif_filtresi);
}

sql::Rows DatabaseManager::roster_students_outside(const QString& sinif_filtresi) {
    // Exactly the rows roster_active_students does not read with the same filter.
    sql::Rows outside;
    sql::Rows active;
    for (const sql::Row& student :
         conn.execute(QStringLiteral("SELECT ogrenci_id, okul_birimi, okul_no, durum, sinif FROM Ogrenciler"))
             .fetchall())
        (student[u"durum"].toString() == student_state::AKTIF ? active : outside) << student;
    // Without a filter all active students are compared, so only the others are outside.
    if (sinif_filtresi.isEmpty())
        return outside;
    QSet<qint64> in_class;
    for (const sql::Row& student : db_detail::rows_of_class(active, sinif_filtresi))
        in_class.insert(student[u"ogrenci_id"].toLongLong());
    for (const sql::Row& student : active)
        if (!in_class.contains(student[u"ogrenci_id"].toLongLong()))
            outside << student;
    return outside;
}

// Finds a student in any state, unlike find_student_by_id, which misses archived ones.
std::optional<sql::Row> DatabaseManager::student_row(qint64 ogrenci_id) {
    return conn.execute(QStringLiteral("SELECT * FROM Ogrenciler WHERE ogrenci_id=?"), {ogrenci_id})
        .fetchone();
}

void DatabaseManager::run_immediate_transaction(const std::function<void()>& work) {
    try {
        // IMMEDIATE takes the write lock before work() runs, so no other connection can change
        // what work() reads before it writes.
        conn.execute(QStringLiteral("BEGIN IMMEDIATE"));
        work();
        conn.commit();
    } catch (const std::exception&) {
        conn.rollback();
        throw;
    }
}

// Uniqueness is checked row by row in the order creates, updates, archives, so a number must be
// free when its own row is written, not just at the end.
void DatabaseManager::write_roster_sync(const RosterSyncWrites& writes) {
    for (const RosterStudentValues& s : writes.creates)
        conn.execute(insert_synced_student, {s.okul_no, s.okul_birimi, s.ad, s.soyad, s.sinif});
    for (const auto& [id, s] : writes.updates)
        conn.execute(update_synced_student, {s.okul_no, s.okul_birimi, s.ad, s.soyad, s.sinif, id});
    for (const auto& [id, retired_no] : writes.archives)
        conn.execute(archive_synced_student, {retired_no, id});
}
