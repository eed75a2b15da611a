// Debts and bans: the fine a student has been booked (a running debt in TL and the last day of a
// borrowing ban), and the list of students the fines concern.
#include "db/database_manager.h"

#include "core/output.h"
#include "core/py_text.h"
#include "db/ledger_row.h"
#include "rules/date_text.h"

namespace {

// A debt as stored: none, an empty text and 0 owe nothing.
bool owes_nothing(const QVariant& stored) {
    if (core::is_none(stored))
        return true;
    if (stored.typeId() == QMetaType::QString)
        return stored.toString().isEmpty();
    return stored.toDouble() == 0.0;
}

// Adds to the student's debt as stored (nothing owed counts as 0); a debt that is no number
// throws core::ValueError.
void add_to_debt(sql::Connection& conn, qint64 ogrenci_id, double amount) {
    const auto row =
        conn.execute(QStringLiteral("SELECT ceza_borcu FROM Ogrenciler WHERE ogrenci_id = ?"), {ogrenci_id})
            .fetchone();
    const double current = (!row || owes_nothing(row->at(0))) ? 0.0 : core::py_float_or_raise(row->at(0));
    conn.execute(QStringLiteral("UPDATE Ogrenciler SET ceza_borcu = ? WHERE ogrenci_id = ?"),
                 {current + amount, ogrenci_id});
}

// A ban is in force up to and including its last day; days compare as stored text.
bool ban_in_force(const QString& ban_end, const QString& today) {
    return !ban_end.isEmpty() && ban_end >= today;
}

// "12.50 TL", or "12.50 TL (Canlı: 2.50)" when part of it is still running on open loans.
QString debt_text(double total, double live) {
    QString text = core::py_format_fixed(total, 2) + QStringLiteral(" TL");
    if (live > 0)
        text += QStringLiteral(" (Canlı: ") + core::py_format_fixed(live, 2) + u')';
    return text;
}

// The ban end while in force, else "Yok"; ban days still running on open loans follow.
QString ban_text(const QString& ban_end, bool in_force, qint64 live_days) {
    QString text = in_force ? ban_end : QStringLiteral("Yok");
    if (live_days > 0)
        text += QStringLiteral(" (+") + QString::number(live_days) + QStringLiteral(" Gün Brik.)");
    return text;
}

// The six texts of a candidate, or nothing when it owes nothing, is not banned and runs no fine
// (a student picked only for an overdue loan that charges nothing).
std::optional<QStringList> fined_row(const sql::Row& student, const DatabaseManager::LiveFine& live,
                                     const QString& today) {
    const QVariant stored_debt = student[u"ceza_borcu"];
    // A debt that does not read as a number counts as none.
    const double fixed = owes_nothing(stored_debt) ? 0.0 : core::py_float_value(stored_debt).value_or(0.0);
    const QVariant stored_ban = student[u"mahrumiyet_bitis"];
    const QString ban_end = core::is_none(stored_ban) ? QString() : stored_ban.toString();
    const double total = fixed + live.money;
    const bool banned = ban_in_force(ban_end, today);
    if (!(total > 0 || banned || live.ban_days > 0))
        return std::nullopt;
    return QStringList{student[u"okul_no"].toString(), student[u"ad"].toString(),
                       student[u"soyad"].toString(),   student[u"sinif"].toString(),
                       debt_text(total, live.money),   ban_text(ban_end, banned, live.ban_days)};
}

// Active students with a debt, a ban in force or an overdue open loan. The overdue test is one
// pass over the loans, not one per student.
const QString fined_candidates = QStringLiteral(
    "SELECT ogrenci_id, okul_no, ad, soyad, sinif, ceza_borcu, mahrumiyet_bitis FROM Ogrenciler "
    "WHERE durum = 'Aktif' AND (ceza_borcu > 0 "
    "OR (mahrumiyet_bitis IS NOT NULL AND mahrumiyet_bitis >= ?) "
    "OR ogrenci_id IN (SELECT ogrenci_id FROM Odunc_Islemleri "
    "WHERE teslim_tarihi IS NULL AND son_teslim_tarihi < ?)) "
    "ORDER BY sinif ASC, ad ASC");

} // namespace

std::optional<sql::Row> DatabaseManager::fine_record(qint64 ogrenci_id) {
    return conn
        .execute(QStringLiteral("SELECT ceza_borcu, mahrumiyet_bitis FROM Ogrenciler WHERE ogrenci_id = ?"),
                 {ogrenci_id})
        .fetchone();
}

std::optional<sql::Row> DatabaseManager::get_ogrenci_ceza_bilgisi(qint64 ogrenci_id) {
    try {
        return fine_record(ogrenci_id);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool DatabaseManager::update_ogrenci_ceza(qint64 ogrenci_id, double ceza_miktari,
                                          const QVariant& mahrumiyet_bitis_str) {
    try {
        sql::WriteGuard guard(conn);
        conn.execute(
            QStringLiteral("UPDATE Ogrenciler SET ceza_borcu = ?, mahrumiyet_bitis = ? WHERE ogrenci_id = ?"),
            {ceza_miktari, mahrumiyet_bitis_str, ogrenci_id});
        guard.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DatabaseManager::ceza_borcu_ekle(qint64 ogrenci_id, double eklenecek_miktar) {
    try {
        sql::WriteGuard guard(conn);
        add_to_debt(conn, ogrenci_id, eklenecek_miktar);
        guard.commit();
        return true;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Ceza ekleme hatası: ") + core::error_text(e));
        return false;
    }
}

void DatabaseManager::book_fine(qint64 ogrenci_id, double money, const std::optional<QDate>& mahrumiyet_bitis,
                                const QString& islem_tipi, const QString& aciklama) {
    sql::WriteGuard guard(conn);
    add_to_debt(conn, ogrenci_id, money);
    if (mahrumiyet_bitis)
        conn.execute(QStringLiteral("UPDATE Ogrenciler SET mahrumiyet_bitis = ? WHERE ogrenci_id = ?"),
                     {services::iso_date_text(*mahrumiyet_bitis), ogrenci_id});
    db_detail::append_ledger_row(conn, ogrenci_id, islem_tipi, aciklama, 0, money);
    guard.commit();
}

bool DatabaseManager::borcu_sil_affet(qint64 ogrenci_id) {
    return update_ogrenci_ceza(ogrenci_id, 0.0, QVariant());
}

QList<QStringList> DatabaseManager::get_cezali_ogrenciler() {
    try {
        const QString today = services::today_iso_text();
        const sql::Rows candidates = conn.execute(fined_candidates, {today, today}).fetchall();
        const QHash<qint64, LiveFine> live_fines = get_canli_ceza_durumlari();
        QList<QStringList> rows;
        for (const sql::Row& student : candidates) {
            const auto row = fined_row(student, live_fines.value(student[u"ogrenci_id"].toLongLong()), today);
            if (row)
                rows.append(*row);
        }
        return rows;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Cezalı öğrenci çekme hatası: ") + core::error_text(e));
        throw;
    }
}
