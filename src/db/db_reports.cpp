// Circulation lists and report queries: read-only, every row fetched before the answer. Callers read the
// columns by name and by position, so each is named explicitly. Where the asked order leaves rows tied, the
// loan (or reservation) id breaks the tie, so a list never changes order between two calls.
#include "db/database_manager.h"
#include "db/report_reads.h"

#include "rules/date_text.h"

#include <algorithm>

namespace {

// A loan with the copy and the student it names; loans missing either are left out.
const QString loans_with_copy_and_student =
    QStringLiteral(" FROM Odunc_Islemleri I JOIN Kitaplar K ON I.kitap_id = K.kitap_id"
                   " JOIN Ogrenciler O ON I.ogrenci_id = O.ogrenci_id ");

const QString loan_list_columns =
    QStringLiteral("SELECT K.kitap_adi AS kitap_adi, O.ad AS ad, O.soyad AS soyad, O.sinif AS sinif,"
                   " I.alis_tarihi AS alis_tarihi, I.son_teslim_tarihi AS son_teslim_tarihi");

// One kind of event in the recent transactions: a lending on its lending day, a return on its
// closing day. `olay` puts a return before the lending of the same loan on the same day; `durum`
// is the SQL expression of the state shown.
struct EventKind {
    QString day_column;
    QString durum;
    int olay;
    QString condition;
};

const EventKind lending{QStringLiteral("alis_tarihi"), QStringLiteral("'Ödünç Verildi'"), 0, QString()};
// Marking a lent copy lost closes its loan: the copy is then "Kayıp" and that loan is its last,
// since a lost copy is never lent again. Only such a loan is read for a later loan of its copy.
const EventKind giving_back{
    QStringLiteral("teslim_tarihi"),
    QStringLiteral("CASE WHEN K.durum = 'Kayıp' AND NOT EXISTS (SELECT 1 FROM Odunc_Islemleri L"
                   " WHERE L.kitap_id = I.kitap_id AND L.islem_id > I.islem_id)"
                   " THEN 'Kayıp' ELSE 'İade Alındı' END"),
    1, QStringLiteral("WHERE teslim_tarihi IS NOT NULL")};

QString event_columns(const EventKind& kind) {
    return QStringLiteral("SELECT K.kitap_adi AS kitap_adi, O.ad AS ad, O.soyad AS soyad, O.sinif AS sinif,"
                          " I.%1 AS tarih, %2 AS durum, I.islem_id AS _sid, %3 AS olay")
        .arg(kind.day_column, kind.durum, QString::number(kind.olay));
}

QString newest_first(const EventKind& kind) {
    return QStringLiteral(" ORDER BY %1 DESC, islem_id DESC LIMIT ?").arg(kind.day_column);
}

// The newest events of one kind taken from the loans alone, then joined: one pass over the loans
// with no lookups. A loan whose copy or student is missing still takes a place, with a null title
// or name.
QString newest_loans_then_joined(const EventKind& kind) {
    return event_columns(kind) + QStringLiteral(" FROM (SELECT * FROM Odunc_Islemleri ") + kind.condition +
           newest_first(kind) +
           QStringLiteral(") I LEFT JOIN Kitaplar K ON I.kitap_id = K.kitap_id"
                          " LEFT JOIN Ogrenciler O ON I.ogrenci_id = O.ogrenci_id");
}

// The newest events of one kind among the loans that have their copy and student: exact, but
// it looks up the copy and the student of every loan in the history.
QString newest_joined(const EventKind& kind) {
    return QStringLiteral("SELECT * FROM (") + event_columns(kind) + loans_with_copy_and_student +
           kind.condition + newest_first(kind) + u')';
}

// The newest events overall are among the newest of each kind, so neither kind is sorted whole.
QString recent_events(QString (*newest)(const EventKind&)) {
    return QStringLiteral("SELECT kitap_adi, ad, soyad, sinif, tarih, durum, _sid FROM (") + newest(lending) +
           QStringLiteral(" UNION ALL ") + newest(giving_back) +
           QStringLiteral(") ORDER BY tarih DESC, _sid DESC, olay DESC LIMIT ?");
}

// A stored copy always has a title and a stored student a name, so a null one means the row is
// missing (on an old file that allowed nulls, a false alarm only costs the exact query).
bool names_missing_copy_or_student(const sql::Row& row) {
    return row[u"kitap_adi"].isNull() || row[u"ad"].isNull();
}

} // namespace

sql::Rows DatabaseManager::get_all_reservations() {
    return report_reads::waiting_reservations(conn);
}

sql::Rows DatabaseManager::get_overdue_books() {
    return conn
        .execute(
            QStringLiteral("SELECT O.ad AS ad, O.soyad AS soyad, O.sinif AS sinif, K.kitap_adi AS kitap_adi,"
                           " I.son_teslim_tarihi AS son_teslim_tarihi") +
                loans_with_copy_and_student +
                QStringLiteral("WHERE I.teslim_tarihi IS NULL AND I.son_teslim_tarihi < ?"
                               " ORDER BY I.son_teslim_tarihi ASC, I.islem_id ASC"),
            {services::today_iso_text()})
        .fetchall();
}

qint64 DatabaseManager::get_books_due_today() {
    const auto row = conn.execute(QStringLiteral("SELECT COUNT(*) FROM Odunc_Islemleri"
                                                 " WHERE teslim_tarihi IS NULL AND son_teslim_tarihi = ?"),
                                  {services::today_iso_text()})
                         .fetchone();
    return row ? row->at(0).toLongLong() : 0;
}

sql::Rows DatabaseManager::get_active_loans_list() {
    return conn
        .execute(
            loan_list_columns + loans_with_copy_and_student +
            QStringLiteral("WHERE I.teslim_tarihi IS NULL ORDER BY I.son_teslim_tarihi ASC, I.islem_id ASC"))
        .fetchall();
}

sql::Rows DatabaseManager::get_books_due_today_list() {
    return conn
        .execute(loan_list_columns + loans_with_copy_and_student +
                     QStringLiteral("WHERE I.teslim_tarihi IS NULL AND I.son_teslim_tarihi = ?"
                                    " ORDER BY O.sinif ASC, O.ad ASC, I.islem_id ASC"),
                 {services::today_iso_text()})
        .fetchall();
}

sql::Rows DatabaseManager::get_recent_transactions(int limit) {
    const sql::Params limits{limit, limit, limit};
    const sql::Rows quick = conn.execute(recent_events(newest_loans_then_joined), limits).fetchall();
    // Without a loan that lacks its copy or student among them, the quick rows are the exact ones.
    if (std::none_of(quick.cbegin(), quick.cend(), names_missing_copy_or_student))
        return quick;
    return conn.execute(recent_events(newest_joined), limits).fetchall();
}

sql::Rows DatabaseManager::get_stats_by_class() {
    return report_reads::stats_by_class(conn);
}

sql::Rows DatabaseManager::get_monthly_reading_trend() {
    return report_reads::monthly_reading_trend(conn);
}

sql::Rows DatabaseManager::get_category_distribution() {
    return report_reads::category_distribution(conn);
}

sql::Rows DatabaseManager::get_most_read_books(int limit) {
    return report_reads::most_read_books(conn, limit);
}

sql::Rows DatabaseManager::get_books_borrowed_by_student(qint64 ogrenci_id) {
    return conn
        .execute(
            QStringLiteral("SELECT K.kitap_adi AS kitap_adi, K.yazar AS yazar, I.alis_tarihi AS alis_tarihi,"
                           " I.teslim_tarihi AS teslim_tarihi"
                           " FROM Odunc_Islemleri I JOIN Kitaplar K ON I.kitap_id = K.kitap_id"
                           " WHERE I.ogrenci_id = ? ORDER BY I.alis_tarihi DESC, I.islem_id DESC"),
            {ogrenci_id})
        .fetchall();
}

sql::Rows DatabaseManager::get_categories_borrowed_by_student(qint64 ogrenci_id) {
    return conn
        .execute(
            QStringLiteral("SELECT K.kategori AS kategori, COUNT(*) AS sayi"
                           " FROM Odunc_Islemleri I JOIN Kitaplar K ON I.kitap_id = K.kitap_id"
                           " WHERE I.ogrenci_id = ? GROUP BY K.kategori ORDER BY sayi DESC, kategori ASC"),
            {ogrenci_id})
        .fetchall();
}

sql::Rows DatabaseManager::get_whatsapp_list() {
    return conn
        .execute(
            QStringLiteral(
                "SELECT O.ogrenci_id AS ogrenci_id, O.ad AS ad, O.soyad AS soyad, O.sinif AS sinif,"
                " O.veli_telefon AS veli_telefon, K.kitap_adi AS kitap_adi,"
                " I.son_teslim_tarihi AS son_teslim_tarihi") +
                loans_with_copy_and_student +
                QStringLiteral("WHERE I.teslim_tarihi IS NULL AND I.son_teslim_tarihi <= ?"
                               " ORDER BY I.son_teslim_tarihi ASC, O.sinif ASC, O.ad ASC, I.islem_id ASC"),
            {services::today_iso_text()})
        .fetchall();
}
