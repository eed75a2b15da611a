// The statements of the spreadsheet roster sync: the register it matches against, the search for
// returning graduates, and its three writes. The sync itself decides who is who
// (services/roster_sheet_sync.*).
#include "db/database_manager.h"

namespace {

// The number as a LIKE pattern that matches only itself: the roster's numbers are outside
// text, and a "%" or "_" in one must not find another student's retired record.
QString like_literal(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

sql::Rows DatabaseManager::roster_students() {
    return conn
        .execute(
            QStringLiteral("SELECT ogrenci_id, okul_no, okul_birimi, ad, soyad, veli_telefon, sinif, durum "
                           "FROM Ogrenciler WHERE durum IN ('Aktif', 'Arsiv')"))
        .fetchall();
}

sql::Rows DatabaseManager::find_retired_students(const QString& okul_birimi, const QString& okul_no) {
    return conn
        .execute(QStringLiteral("SELECT ogrenci_id, okul_no, ad, soyad, veli_telefon FROM Ogrenciler "
                                "WHERE okul_birimi = ? AND okul_no LIKE ? ESCAPE '\\' AND durum = 'Arsiv' "
                                "ORDER BY ogrenci_id"),
                 {okul_birimi, QString(like_literal(okul_no) + QStringLiteral("-MEZUN%"))})
        .fetchall();
}

void DatabaseManager::retire_student_number(qint64 ogrenci_id) {
    sql::WriteGuard guard(conn);
    conn.execute(
        QStringLiteral("UPDATE Ogrenciler SET durum = 'Arsiv', okul_no = okul_no||'-MEZUN'||ogrenci_id "
                       "WHERE ogrenci_id = ?"),
        {ogrenci_id});
    guard.commit();
}

void DatabaseManager::reactivate_student(qint64 ogrenci_id) {
    sql::WriteGuard guard(conn);
    conn.execute(QStringLiteral("UPDATE Ogrenciler SET durum = 'Aktif' WHERE ogrenci_id = ?"), {ogrenci_id});
    guard.commit();
}

qint64 DatabaseManager::archive_roster_leavers(const QList<qint64>& ogrenci_idler) {
    sql::WriteGuard guard(conn);
    qint64 archived = 0;
    sql::Cursor cursor = conn.cursor();
    for (const qint64 id : ogrenci_idler) {
        cursor.execute(
            QStringLiteral("UPDATE Ogrenciler SET durum = 'Arsiv' "
                           "WHERE ogrenci_id = ? AND durum = 'Aktif' AND NOT EXISTS ("
                           "SELECT 1 FROM Odunc_Islemleri o "
                           "WHERE o.ogrenci_id = Ogrenciler.ogrenci_id AND o.teslim_tarihi IS NULL)"),
            {id});
        archived += cursor.rowcount();
    }
    guard.commit();
    return archived;
}
