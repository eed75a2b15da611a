// The statements of the spreadsheet roster sync: the register it plans against and the writes of a
// confirmed roster, all inside one immediate transaction. The sync itself decides who is who
// (services/roster_sheet_*).
#include "db/database_manager.h"

#include "core/py_text.h"

namespace {

QString text_of(const QVariant& value) {
    return core::is_none(value) ? QString() : core::py_str(value);
}

// Runs a statement with one placeholder once per id, on a single cursor. An empty list runs
// nothing. It takes no write guard, so an exception midway leaves it to the caller's transaction
// to undo the ids already done.
void for_each_id(sql::Connection& conn, const QString& statement, const QList<qint64>& ids) {
    sql::Cursor cursor = conn.cursor();
    for (const qint64 id : ids)
        cursor.execute(statement, {id});
}

} // namespace

// The phone is handed over as the raw value, so NULL stays distinct from an empty text, while the
// other text columns turn NULL into "". An empty durum counts as active. The values in the braces
// are matched to RosterSheetStudent's fields by position.
QList<RosterSheetStudent> DatabaseManager::roster_sheet_register() {
    const KeptStudents kept = students_kept_from_archiving();
    const sql::Rows rows =
        conn.execute(QStringLiteral("SELECT ogrenci_id, okul_no, okul_birimi, ad, soyad, sinif, "
                                    "veli_telefon, durum FROM Ogrenciler ORDER BY ogrenci_id"))
            .fetchall();
    QList<RosterSheetStudent> students;
    students.reserve(rows.size());
    for (const sql::Row& row : rows) {
        const qint64 id = row[u"ogrenci_id"].toLongLong();
        const QString durum = text_of(row[u"durum"]);
        students.append({id, text_of(row[u"okul_no"]), text_of(row[u"okul_birimi"]), text_of(row[u"ad"]),
                         text_of(row[u"soyad"]), text_of(row[u"sinif"]), row[u"veli_telefon"],
                         durum.isEmpty() ? student_state::AKTIF : durum, kept.contains(id)});
    }
    return students;
}

// Archives the students and frees their numbers: number 123 of student 45 becomes "123-MEZUN45".
// The id keeps two retired holders of the same number apart.
void DatabaseManager::retire_roster_numbers(const QList<qint64>& ogrenci_idler) {
    for_each_id(
        conn,
        QStringLiteral("UPDATE Ogrenciler SET durum = 'Arsiv', okul_no = okul_no||'-MEZUN'||ogrenci_id "
                       "WHERE ogrenci_id = ?"),
        ogrenci_idler);
}

// Run this before write_roster_student when numbers change hands. If students 5 and 8 swap 12 and
// 34, these first become "12-TASINIYOR5" and "34-TASINIYOR8", so neither number is still held when
// it is assigned anew. The durum stays as it was.
void DatabaseManager::release_roster_numbers(const QList<qint64>& ogrenci_idler) {
    for_each_id(conn,
                QStringLiteral("UPDATE Ogrenciler SET okul_no = okul_no||'-TASINIYOR'||ogrenci_id "
                               "WHERE ogrenci_id = ?"),
                ogrenci_idler);
}

// Also brings an archived student back, since durum is set to 'Aktif' each time. The phone is
// overwritten with whatever is passed, NULL included.
void DatabaseManager::write_roster_student(qint64 ogrenci_id, const RosterStudentValues& values,
                                           const QVariant& veli_telefon) {
    conn.execute(QStringLiteral("UPDATE Ogrenciler SET okul_no = ?, okul_birimi = ?, ad = ?, soyad = ?, "
                                "sinif = ?, veli_telefon = ?, durum = 'Aktif' WHERE ogrenci_id = ?"),
                 {values.okul_no, values.okul_birimi, values.ad, values.soyad, values.sinif, veli_telefon,
                  ogrenci_id});
}

void DatabaseManager::insert_roster_student(const RosterStudentValues& values) {
    conn.execute(QStringLiteral("INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad, sinif, durum) "
                                "VALUES (?, ?, ?, ?, ?, 'Aktif')"),
                 {values.okul_no, values.okul_birimi, values.ad, values.soyad, values.sinif});
}

// Unlike retire_roster_numbers, this leaves okul_no unchanged, so the archived student goes on
// holding the number.
void DatabaseManager::archive_roster_students(const QList<qint64>& ogrenci_idler) {
    for_each_id(conn, QStringLiteral("UPDATE Ogrenciler SET durum = 'Arsiv' WHERE ogrenci_id = ?"),
                ogrenci_idler);
}
