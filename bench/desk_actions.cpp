#include "desk_actions.h"

#include "core/clock.h"
#include "db/database_manager.h"
#include "rules/date_text.h"
#include "services/loan_service.h"
#include "support/raw_sql.h"

#include <stdexcept>

namespace bench {

namespace {

void expect(const ServiceResult& result, benchmark::State& state) {
    if (!result.success)
        state.SkipWithError(result.message.toUtf8().constData());
}

} // namespace

DeskActions::DeskActions(DatabaseManager& db) : db_(db) {
    // Copies on the shelf whose title nobody waits for, and students with no debt, no ban and
    // a school number of their own, so that every action takes its full successful road.
    for (const sql::Row& row :
         test::raw_conn(db_)
             .execute(QStringLiteral("SELECT kitap_id FROM Kitaplar WHERE durum = 'Rafta' AND isbn NOT IN "
                                     "(SELECT isbn FROM Rezervasyonlar WHERE durum = 'Bekliyor') LIMIT 3000"))
             .fetchall())
        shelf_copies_ << row[0].toString();
    for (const sql::Row& row :
         test::raw_conn(db_)
             .execute(QStringLiteral(
                 "SELECT ogrenci_id, okul_no FROM Ogrenciler S WHERE durum = 'Aktif' AND ceza_borcu = 0 "
                 "AND mahrumiyet_bitis IS NULL AND NOT EXISTS (SELECT 1 FROM Odunc_Islemleri I "
                 "WHERE I.ogrenci_id = S.ogrenci_id AND I.teslim_tarihi IS NULL) AND (SELECT COUNT(*) FROM "
                 "Ogrenciler T WHERE T.okul_no = S.okul_no AND T.durum = 'Aktif') = 1 LIMIT 500"))
             .fetchall())
        borrowers_.append({row[0].toLongLong(), row[1].toString()});
    if (shelf_copies_.size() < 100 || borrowers_.size() < 50)
        throw std::runtime_error("the seeded school has too few free copies or students");
}

QString DeskActions::next_copy() {
    return shelf_copies_.at(next_copy_++ % shelf_copies_.size());
}

const DeskActions::Borrower& DeskActions::next_borrower() {
    return borrowers_.at(next_borrower_++ % borrowers_.size());
}

// A loan ten days overdue, as if lent weeks ago, so that the return charges and awards.
qint64 DeskActions::open_late_loan(const QString& kitap_id, qint64 ogrenci_id) {
    const QDate today = core::clock().today();
    sql::Cursor c = test::raw_conn(db_).execute(
        QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, son_teslim_tarihi) "
                       "VALUES (?, ?, ?, ?)"),
        {kitap_id, ogrenci_id, services::iso_date_text(today.addDays(-25)),
         services::iso_date_text(today.addDays(-10))});
    test::raw_conn(db_).execute(
        QStringLiteral("UPDATE Kitaplar SET durum = 'OduncVerildi' WHERE kitap_id = ?"), {kitap_id});
    test::raw_conn(db_).commit();
    return c.lastrowid();
}

void DeskActions::take_back(const QString& kitap_id) {
    test::raw_conn(db_).execute(
        QStringLiteral("DELETE FROM Odunc_Islemleri WHERE kitap_id = ? AND teslim_tarihi IS NULL"),
        {kitap_id});
    test::raw_conn(db_).execute(QStringLiteral("UPDATE Kitaplar SET durum = 'Rafta' WHERE kitap_id = ?"),
                                {kitap_id});
    test::raw_conn(db_).commit();
}

void DeskActions::checkout(benchmark::State& state) {
    LoanService loans(db_);
    const QString due = core::clock().today().addDays(15).toString(QStringLiteral("dd.MM.yyyy"));
    for (auto _ : state) {
        const QString copy = next_copy();
        const Borrower& student = next_borrower();
        expect(loans.checkout(student.okul_no, copy, due), state);
        state.PauseTiming();
        take_back(copy);
        state.ResumeTiming();
    }
}

void DeskActions::return_with_fine_and_award(benchmark::State& state) {
    LoanService loans(db_);
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = next_copy();
        open_late_loan(copy, next_borrower().id);
        state.ResumeTiming();
        expect(loans.return_book(copy), state);
    }
}

void DeskActions::renewal(benchmark::State& state) {
    LoanService loans(db_);
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = next_copy();
        const Borrower& student = next_borrower();
        const qint64 loan = open_late_loan(copy, student.id);
        test::raw_conn(db_).execute(
            QStringLiteral("UPDATE Odunc_Islemleri SET son_teslim_tarihi = ? WHERE islem_id = ?"),
            {services::iso_date_text(core::clock().today().addDays(3)), loan});
        test::raw_conn(db_).commit();
        state.ResumeTiming();
        expect(loans.renew_book(loan, student.id), state);
        state.PauseTiming();
        take_back(copy);
        state.ResumeTiming();
    }
}

void DeskActions::reservation(benchmark::State& state) {
    LoanService loans(db_);
    for (auto _ : state) {
        state.PauseTiming();
        const QString isbn = db_.find_book_by_id(next_copy()).value()[u"isbn"].toString();
        const Borrower& student = next_borrower();
        state.ResumeTiming();
        expect(loans.reserve_book(isbn, student.id), state);
        state.PauseTiming();
        test::raw_conn(db_).execute(
            QStringLiteral("DELETE FROM Rezervasyonlar WHERE isbn = ? AND ogrenci_id = ?"),
            {isbn, student.id});
        test::raw_conn(db_).commit();
        state.ResumeTiming();
    }
}

} // namespace bench
