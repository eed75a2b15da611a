// Loans and reservations: the writes that move a copy between shelf and borrower, and the reads
// the lending rules rest on. Rules themselves (quota, fines, queue) are checked by the caller.
#include "db/database_manager.h"

#include "core/output.h"
#include "core/py_text.h"
#include "db/season_setting.h"
#include "rules/date_text.h"

namespace {

// Both renew_loan overloads end here. The new due date is yeni_tarih when one is given, otherwise
// the stored due date plus uzatma_gunu days: a loan due on the 10th and extended by 7 days falls
// due on the 17th, whatever day it is renewed. False means either that no such loan exists or that
// something threw; only the second is printed.
bool renew(sql::Connection& conn, qint64 islem_id, const QVariant& uzatma_gunu,
           const std::optional<QDate>& yeni_tarih) {
    try {
        sql::WriteGuard guard(conn);
        const auto loan =
            conn.execute(QStringLiteral("SELECT son_teslim_tarihi FROM Odunc_Islemleri WHERE islem_id = ?"),
                         {islem_id})
                .fetchone();
        if (!loan)
            return false;
        // The stored date is read even when yeni_tarih will replace it, so an exception from this
        // read refuses the renewal in both cases.
        const QDate current_due =
            services::read_date_or_raise(loan->at(0).toString(), services::ISO_DATE_FORMAT);
        // An empty optional means "count the days", while an optional holding an invalid QDate is
        // an error. Without this check, such a date would go on to be formatted and stored as the
        // due date.
        if (yeni_tarih && !yeni_tarih->isValid())
            throw core::AppError(QStringLiteral("yeni_tarih is not a date"));
        const QDate new_due =
            yeni_tarih ? *yeni_tarih : current_due.addDays(core::py_int_or_raise(uzatma_gunu));
        // The date and the counter change in one statement, so a renewal can't move one without
        // the other. The counter is raised from its stored value, not from one read earlier; a
        // NULL counter would stay NULL.
        conn.execute(QStringLiteral("UPDATE Odunc_Islemleri SET son_teslim_tarihi = ?, "
                                    "uzatma_sayisi = uzatma_sayisi + 1 WHERE islem_id = ?"),
                     {services::iso_date_text(new_due), islem_id});
        guard.commit();
        return true;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Süre uzatma hatası (DB): ") + core::error_text(e));
        return false;
    }
}

} // namespace

// A loan is open as long as teslim_tarihi is NULL. COUNT gives one row even without matches, so a
// student with no open loans gets 0; a failed query is printed and answers 0 as well.
qint64 DatabaseManager::get_student_active_loan_count(qint64 ogrenci_id) {
    try {
        const auto row = conn.execute(QStringLiteral("SELECT COUNT(*) AS c FROM Odunc_Islemleri "
                                                     "WHERE ogrenci_id = ? AND teslim_tarihi IS NULL"),
                                      {ogrenci_id})
                             .fetchone();
        return row ? row->at(0).toLongLong() : 0;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Aktif kota limit çekme hatası: ") + core::error_text(e));
        return 0;
    }
}

// The copy's state, the new loan and the borrower's reservation are written under one guard, with
// a single commit after the third write. The loan row leaves teslim_tarihi out, and the other
// methods here recognise an open loan by that column being NULL. An exception becomes the text of
// the answer and does not reach the caller.
DatabaseManager::TrueOrText DatabaseManager::checkout_book(const QString& kitap_id, qint64 ogrenci_id,
                                                           const QString& son_teslim_tarihi_str) {
    try {
        sql::WriteGuard guard(conn);
        conn.execute(QStringLiteral("UPDATE Kitaplar SET durum = ? WHERE kitap_id = ?"),
                     {STATUS_ODUNC_VERILDI, kitap_id});
        conn.execute(QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, "
                                    "son_teslim_tarihi) VALUES (?, ?, ?, ?)"),
                     {kitap_id, ogrenci_id, services::today_iso_text(), son_teslim_tarihi_str});
        // Reservations are kept per title, so the copy's isbn is looked up first. If that isbn is
        // NULL, the comparison is never true and no reservation changes.
        conn.execute(QStringLiteral("UPDATE Rezervasyonlar SET durum = ? WHERE ogrenci_id = ? "
                                    "AND isbn = (SELECT isbn FROM Kitaplar WHERE kitap_id = ?)"),
                     {reservation_state::TAMAMLANDI, ogrenci_id, kitap_id});
        guard.commit();
        return TrueOrText::yes();
    } catch (const std::exception& e) {
        return TrueOrText::no(QStringLiteral("Ödünç verme hatası: ") + core::error_text(e));
    }
}

DatabaseManager::TrueOrText DatabaseManager::return_book(const QString& kitap_id) {
    try {
        // Read before the first change: a missing setting is stored (and committed) on reading.
        const qint64 season = db_detail::current_season(*this);
        sql::WriteGuard guard(conn);
        conn.execute(QStringLiteral("UPDATE Kitaplar SET durum = ? WHERE kitap_id = ?"),
                     {STATUS_RAFTA, kitap_id});
        // The NULL condition limits the update to the open loan, so earlier loans of the same copy
        // keep their own return day and season. A copy without an open loan matches no row here,
        // and the answer is still yes.
        conn.execute(QStringLiteral("UPDATE Odunc_Islemleri SET teslim_tarihi = ?, oyunlastirma_sezonu = ? "
                                    "WHERE kitap_id = ? AND teslim_tarihi IS NULL"),
                     {services::today_iso_text(), season, kitap_id});
        guard.commit();
        return TrueOrText::yes();
    } catch (const std::exception& e) {
        return TrueOrText::no(QStringLiteral("İade hatası: ") + core::error_text(e));
    }
}

// Closes the loan on the day the caller passes, where return_book uses today. It leaves the copy's
// durum and the loan's oyunlastirma_sezonu as they are, so a caller that wants another state for
// the copy has to set it separately.
DatabaseManager::TrueOrText DatabaseManager::close_loan(const QString& kitap_id,
                                                        const QString& teslim_tarihi_str) {
    try {
        sql::WriteGuard guard(conn);
        conn.execute(QStringLiteral("UPDATE Odunc_Islemleri SET teslim_tarihi = ? "
                                    "WHERE kitap_id = ? AND teslim_tarihi IS NULL"),
                     {teslim_tarihi_str, kitap_id});
        guard.commit();
        return TrueOrText::yes();
    } catch (const std::exception& e) {
        return TrueOrText::no(QStringLiteral("Ödünç kapatma hatası: ") + core::error_text(e));
    }
}

// The lowest islem_id wins if a copy has more than one open loan. Nothing is caught here: a
// database error reaches the caller, and an empty answer means that no loan is open.
std::optional<sql::Row> DatabaseManager::find_first_open_loan(const QString& kitap_id) {
    return conn
        .execute(QStringLiteral("SELECT ogrenci_id, son_teslim_tarihi FROM Odunc_Islemleri "
                                "WHERE kitap_id = ? AND teslim_tarihi IS NULL ORDER BY islem_id LIMIT 1"),
                 {kitap_id})
        .fetchone();
}

DatabaseManager::TrueOrText DatabaseManager::create_reservation(const QString& isbn, qint64 ogrenci_id) {
    try {
        sql::WriteGuard guard(conn);
        // The check runs under the same guard as the insert below. Only a waiting reservation
        // blocks a new one, so a student whose earlier reservation for this title is completed can
        // reserve it again.
        const auto waiting = conn.execute(QStringLiteral("SELECT rez_id FROM Rezervasyonlar "
                                                         "WHERE isbn = ? AND ogrenci_id = ? AND durum = ?"),
                                          {isbn, ogrenci_id, reservation_state::BEKLIYOR})
                                 .fetchone();
        if (waiting)
            return TrueOrText::no(
                QStringLiteral("Bu öğrencinin bu kitap için zaten aktif rezervasyonu var."));
        conn.execute(
            QStringLiteral("INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih, durum) VALUES (?, ?, ?, ?)"),
            {isbn, ogrenci_id, services::today_iso_text(), reservation_state::BEKLIYOR});
        guard.commit();
        return TrueOrText::yes();
    } catch (const std::exception& e) {
        return TrueOrText::no(QStringLiteral("Rezervasyon hatası: ") + core::error_text(e));
    }
}

// The queue runs by reservation day, then by rez_id: of reservations 7 and 9 made on the same day,
// 7 comes first. The join passes over a reservation whose student no longer exists, so it can't
// hold up the queue.
std::optional<sql::Row> DatabaseManager::find_next_reservation(const QString& isbn) {
    // A copy without an ISBN belongs to no title's queue, whatever was stored under "".
    if (isbn.isEmpty())
        return std::nullopt;
    return conn
        .execute(
            QStringLiteral("SELECT R.rez_id AS rez_id, R.ogrenci_id AS ogrenci_id, O.ad AS ad, "
                           "O.soyad AS soyad, O.sinif AS sinif "
                           "FROM Rezervasyonlar R JOIN Ogrenciler O ON R.ogrenci_id = O.ogrenci_id "
                           "WHERE R.isbn = ? AND R.durum = ? ORDER BY R.tarih ASC, R.rez_id ASC LIMIT 1"),
            {isbn, reservation_state::BEKLIYOR})
        .fetchone();
}

// The join leaves out a loan whose copy is missing from Kitaplar, so this list can be shorter than
// the number from get_student_active_loan_count, which reads the loans alone.
sql::Rows DatabaseManager::get_active_loans_by_student(qint64 ogrenci_id) {
    return conn
        .execute(QStringLiteral("SELECT I.islem_id AS islem_id, K.kitap_adi AS kitap_adi, "
                                "I.son_teslim_tarihi AS son_teslim_tarihi, I.uzatma_sayisi AS uzatma_sayisi, "
                                "K.isbn AS isbn "
                                "FROM Odunc_Islemleri I JOIN Kitaplar K ON I.kitap_id = K.kitap_id "
                                "WHERE I.ogrenci_id = ? AND I.teslim_tarihi IS NULL "
                                "ORDER BY I.son_teslim_tarihi ASC, I.islem_id ASC"),
                 {ogrenci_id})
        .fetchall();
}

bool DatabaseManager::renew_loan(qint64 islem_id, const QVariant& uzatma_gunu) {
    return renew(conn, islem_id, uzatma_gunu, std::nullopt);
}

// The given date decides alone: uzatma_gunu is passed on but not read, so its value can't make the
// renewal fail.
bool DatabaseManager::renew_loan(qint64 islem_id, const QVariant& uzatma_gunu, const QDate& yeni_tarih) {
    return renew(conn, islem_id, uzatma_gunu, yeni_tarih);
}
