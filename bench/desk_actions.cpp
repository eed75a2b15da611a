/*
 * Runs single desk actions against a seeded school and returns the milliseconds each took. The
 * constructor gathers free copies and eligible students once, and the actions draw from these two
 * pools in turn. An action first commits the state it needs, then times the service call or the
 * bare database writes. Checkouts, renewals and reservations are undone after the clock has
 * stopped, so neither preparation nor clean-up counts. A refused action throws instead of giving a
 * time.
 */
#include "desk_actions.h"

#include "core/clock.h"
#include "db/database_manager.h"
#include "db/sql.h"
#include "rules/date_text.h"
#include "support/raw_sql.h"

#include <chrono>
#include <stdexcept>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds the call takes; a refused action throws with the service's message.
template <typename Action> double timed_ms(Action&& action) {
    // The time is taken before the result is looked at, so the check and the message conversion
    // stay out of it.
    const auto start = Clock::now();
    const ServiceResult result = action();
    const double ms = ms_since(start);
    if (!result.success)
        throw std::runtime_error(result.message.toStdString());
    return ms;
}

} // namespace

DeskActions::DeskActions(DatabaseManager& db) : db_(db), loans_(db) {
    // Copies on the shelf whose title nobody waits for, and students with no debt, no ban and
    // a school number of their own, so that every action takes its full successful road.
    for (const sql::Row& row :
         test::raw_conn(db_)
             .execute(QStringLiteral("SELECT kitap_id FROM Kitaplar WHERE durum = 'Rafta' AND isbn NOT IN "
                                     "(SELECT isbn FROM Rezervasyonlar WHERE durum = 'Bekliyor') LIMIT 3000"))
             .fetchall())
        shelf_copies_ << row[0].toString();
    // The checkout is given the school number, not the id, so the number must point to one active
    // student: if two share it the count is 2 and both are left out.
    for (const sql::Row& row :
         test::raw_conn(db_)
             .execute(QStringLiteral(
                 "SELECT ogrenci_id, okul_no FROM Ogrenciler S WHERE durum = 'Aktif' AND ceza_borcu = 0 "
                 "AND mahrumiyet_bitis IS NULL AND NOT EXISTS (SELECT 1 FROM Odunc_Islemleri I "
                 "WHERE I.ogrenci_id = S.ogrenci_id AND I.teslim_tarihi IS NULL) AND (SELECT COUNT(*) FROM "
                 "Ogrenciler T WHERE T.okul_no = S.okul_no AND T.durum = 'Aktif') = 1 LIMIT 500"))
             .fetchall())
        borrowers_.append({row[0].toLongLong(), row[1].toString()});
    // Stops early on a school too small to measure, and also guarantees that the modulo in the two
    // pickers never divides by zero.
    if (shelf_copies_.size() < 100 || borrowers_.size() < 50)
        throw std::runtime_error("the seeded school has too few free copies or students");
}

QString DeskActions::next_copy() {
    // Wraps round when the pool is used up: with 100 copies, the call after index 99 gets index 0
    // again.
    return shelf_copies_.at(next_copy_++ % shelf_copies_.size());
}

const DeskActions::Borrower& DeskActions::next_borrower() {
    return borrowers_.at(next_borrower_++ % borrowers_.size());
}

// A loan ten days overdue, as if lent weeks ago, so that the return charges and awards.
qint64 DeskActions::open_late_loan(const QString& kitap_id, qint64 ogrenci_id) {
    // Lent 25 days ago and due 10 days ago, which makes a 15-day loan.
    const QDate today = core::clock().today();
    sql::Cursor c = test::raw_conn(db_).execute(
        QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, son_teslim_tarihi) "
                       "VALUES (?, ?, ?, ?)"),
        {kitap_id, ogrenci_id, services::iso_date_text(today.addDays(-25)),
         services::iso_date_text(today.addDays(-10))});
    test::raw_conn(db_).execute(
        QStringLiteral("UPDATE Kitaplar SET durum = 'OduncVerildi' WHERE kitap_id = ?"), {kitap_id});
    // Committed here so that these preparing writes are not carried into the transaction the
    // caller times.
    test::raw_conn(db_).commit();
    return c.lastrowid();
}

// Deletes the open loan instead of closing it, so no loan history builds up from the runs; loans
// already returned have a teslim_tarihi and stay.
void DeskActions::take_back(const QString& kitap_id) {
    test::raw_conn(db_).execute(
        QStringLiteral("DELETE FROM Odunc_Islemleri WHERE kitap_id = ? AND teslim_tarihi IS NULL"),
        {kitap_id});
    test::raw_conn(db_).execute(QStringLiteral("UPDATE Kitaplar SET durum = 'Rafta' WHERE kitap_id = ?"),
                                {kitap_id});
    test::raw_conn(db_).commit();
}

// The floor to compare the other actions with: one update, one insert and a commit, with no rules
// checked. The shelf number follows the round counter (round 1 writes R-1, round 40 R-0), so
// successive rounds store a different value.
double DeskActions::bare_transaction() {
    const auto start = Clock::now();
    test::raw_conn(db_).execute(QStringLiteral("UPDATE Kitaplar SET raf_no = ? WHERE kitap_id = 'SLV00001'"),
                                {QStringLiteral("R-%1").arg(++bare_rounds_ % 40)});
    test::raw_conn(db_).execute(
        QStringLiteral("INSERT INTO DisiplinKayitlari (ogrenci_id, islem_tarihi, islem_tipi) "
                       "VALUES (1, '2026-01-01 10:00:00', 'Ölçüm')"));
    test::raw_conn(db_).commit();
    return ms_since(start);
}

double DeskActions::checkout() {
    // The service gets the date as dd.MM.yyyy text, while the direct database call in
    // checkout_writes_only gets the ISO form.
    const QString due = core::clock().today().addDays(15).toString(QStringLiteral("dd.MM.yyyy"));
    const QString copy = next_copy();
    const Borrower& student = next_borrower();
    const double ms = timed_ms([&] { return loans_.checkout(student.okul_no, copy, due); });
    take_back(copy);
    return ms;
}

double DeskActions::return_with_fine_and_award() {
    const QString copy = next_copy();
    open_late_loan(copy, next_borrower().id);
    return timed_ms([&] { return loans_.return_book(copy); });
}

// Skips the service and calls the database with the student's id, so the gap between this and
// checkout() is what the service adds.
double DeskActions::checkout_writes_only() {
    const QString due = services::iso_date_text(core::clock().today().addDays(15));
    const QString copy = next_copy();
    const qint64 student = next_borrower().id;
    const auto start = Clock::now();
    const DatabaseManager::TrueOrText written = db_.checkout_book(copy, student, due);
    const double ms = ms_since(start);
    if (!written.is_true)
        throw std::runtime_error(written.text.toStdString());
    take_back(copy);
    return ms;
}

// The return's three writes as the service makes them: the loan closed, the fine booked and the
// reading award, gathered into one durable commit.
double DeskActions::return_writes_only() {
    const QString copy = next_copy();
    const qint64 student = next_borrower().id;
    open_late_loan(copy, student);
    const auto start = Clock::now();
    sql::DurableUnit unit = db_.begin_durable_unit(sql::UnitUndo::whole_unit);
    const DatabaseManager::TrueOrText written = db_.return_book(copy);
    if (!written.is_true)
        throw std::runtime_error(written.text.toStdString());
    // The ten days in the text match the due date set by open_late_loan; change them together.
    db_.book_fine(student, 10.0, std::nullopt, QStringLiteral("Otomatik Ceza"),
                  QStringLiteral("Geciken Kitap İadesi (10 Gün)"));
    test::raw_conn(db_).execute(
        QStringLiteral("UPDATE Ogrenciler SET xp = xp + 50, okunan_kitap_sayisi = okunan_kitap_sayisi + 1 "
                       "WHERE ogrenci_id = ?"),
        {student});
    test::raw_conn(db_).commit();
    // Finished before the clock is read, so the cost of the durable commit is part of the result.
    unit.finish();
    return ms_since(start);
}

double DeskActions::renewal() {
    const QString copy = next_copy();
    const Borrower& student = next_borrower();
    const qint64 loan = open_late_loan(copy, student.id);
    // Moves the due date to three days ahead, so the loan being renewed is not overdue.
    test::raw_conn(db_).execute(
        QStringLiteral("UPDATE Odunc_Islemleri SET son_teslim_tarihi = ? WHERE islem_id = ?"),
        {services::iso_date_text(core::clock().today().addDays(3)), loan});
    test::raw_conn(db_).commit();
    const double ms = timed_ms([&] { return loans_.renew_book(loan, student.id); });
    take_back(copy);
    return ms;
}

double DeskActions::reservation() {
    const QString isbn = db_.find_book_by_id(next_copy()).value()[u"isbn"].toString();
    const Borrower& student = next_borrower();
    const double ms = timed_ms([&] { return loans_.reserve_book(isbn, student.id); });
    // Leaves the title without a waiting reservation, as the constructor chose it, for later
    // actions that draw the same copy.
    test::raw_conn(db_).execute(
        QStringLiteral("DELETE FROM Rezervasyonlar WHERE isbn = ? AND ogrenci_id = ?"), {isbn, student.id});
    test::raw_conn(db_).commit();
    return ms;
}

} // namespace bench
