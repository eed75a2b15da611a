// Discipline ledger (append-only) and the direct XP change.
#include "db/database_manager.h"
#include "db/report_reads.h"

#include "core/clock.h"
#include "core/output.h"
#include "core/py_text.h"
#include "db/ledger_row.h"

#include <algorithm>

namespace {

// Changes the student's points by `change`, never below 0, inside the caller's transaction.
void change_points(sql::Connection& conn, qint64 ogrenci_id, qint64 change) {
    // The new total is worked out here from the value just read, so the read and the UPDATE must
    // share the caller's write transaction; otherwise a change landing between them would be
    // overwritten.
    const auto row =
        conn.execute(QStringLiteral("SELECT xp FROM Ogrenciler WHERE ogrenci_id = ?"), {ogrenci_id})
            .fetchone();
    // A missing student, or points that do not read as an integer, count as 0. For a missing
    // student the UPDATE then matches no row and raises no error, so the callers still report
    // true.
    const qint64 current = row ? core::py_int_value(row->at(0)).value_or(0) : 0;
    // With 30 points and a change of -50, 0 is stored and the other 20 are forgotten: a later +50
    // gives 50, not 30.
    conn.execute(QStringLiteral("UPDATE Ogrenciler SET xp = ? WHERE ogrenci_id = ?"),
                 {std::max<qint64>(0, current + change), ogrenci_id});
}

} // namespace

bool DatabaseManager::xp_degistir(qint64 ogrenci_id, const QVariant& fark) {
    try {
        sql::WriteGuard guard(conn);
        // `fark` is converted before the points are read, so a value that is no integer ends in
        // the catch with nothing written.
        change_points(conn, ogrenci_id, core::py_int_or_raise(fark));
        guard.commit();
        return true;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("XP değiştirme hatası: ") + core::error_text(e));
        return false;
    }
}

// Takes the points off and, if asked, clears the debt under one commit, so neither is saved
// without the other. It writes no ledger row.
bool DatabaseManager::deduct_points(qint64 ogrenci_id, qint64 xp, bool settle_debt) {
    try {
        sql::WriteGuard guard(conn);
        // `xp` is the amount to take, given as a positive number. The debt is cleared in full even
        // when the student had fewer points than that.
        change_points(conn, ogrenci_id, -xp);
        if (settle_debt)
            conn.execute(QStringLiteral("UPDATE Ogrenciler SET ceza_borcu = 0.0 WHERE ogrenci_id = ?"),
                         {ogrenci_id});
        guard.commit();
        return true;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("XP değiştirme hatası: ") + core::error_text(e));
        return false;
    }
}

// Opens no transaction of its own: the caller holds the guard and commits, which lets book_fine
// save the debt, the ban and this row together.
void db_detail::append_ledger_row(sql::Connection& conn, qint64 ogrenci_id, const QVariant& islem_tipi,
                                  const QVariant& aciklama, const QVariant& xp_degeri,
                                  const QVariant& tl_degeri) {
    // Year first and zero-padded, so sorting the stamps as text, as get_disiplin_gecmisi does,
    // also sorts them by time.
    const QString stamp = core::format_time(core::clock().now_precise(), QStringLiteral("%Y-%m-%d %H:%M:%S"));
    // Converted before the INSERT, so an unreadable amount throws and adds no row; `xp_degeri` is
    // bound as given.
    const double amount = core::py_float_or_raise(tl_degeri);
    conn.execute(
        QStringLiteral("INSERT INTO DisiplinKayitlari (ogrenci_id, islem_tarihi, islem_tipi, aciklama, "
                       "xp_degeri, tl_degeri) VALUES (?, ?, ?, ?, ?, ?)"),
        {ogrenci_id, stamp, islem_tipi, aciklama, xp_degeri, amount});
}

bool DatabaseManager::disiplin_kaydi_ekle(qint64 ogrenci_id, const QVariant& islem_tipi,
                                          const QVariant& aciklama, const QVariant& xp_degeri,
                                          const QVariant& tl_degeri) {
    try {
        sql::WriteGuard guard(conn);
        db_detail::append_ledger_row(conn, ogrenci_id, islem_tipi, aciklama, xp_degeri, tl_degeri);
        guard.commit();
        return true;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Disiplin kaydı ekleme hatası: ") + core::error_text(e));
        return false;
    }
}

// Newest entry first. A failed read also gives an empty list, which the caller cannot tell from a
// student without entries.
sql::Rows DatabaseManager::get_disiplin_gecmisi(qint64 ogrenci_id) {
    try {
        return conn
            .execute(QStringLiteral("SELECT id, islem_tarihi, islem_tipi, aciklama, xp_degeri, tl_degeri "
                                    "FROM DisiplinKayitlari WHERE ogrenci_id = ? ORDER BY islem_tarihi DESC"),
                     {ogrenci_id})
            .fetchall();
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Disiplin geçmişi çekme hatası: ") + core::error_text(e));
        return {};
    }
}

sql::Rows DatabaseManager::get_tum_disiplin_gecmisi() {
    try {
        return report_reads::whole_ledger(conn);
    } catch (const std::exception& e) {
        report_reads::print_whole_ledger_failure(e);
        return {};
    }
}
