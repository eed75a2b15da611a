// Graduation of a class or of every student at the end of a school year: students without an
// open loan or a debt are archived and their school numbers retired ("<no>-MEZUN<id>") so the
// numbers are free for new students. Students who still hold a copy or owe a fine are kept.
#include "db/database_manager.h"

#include "db/id_chunks.h"

#include <QSet>

#include <algorithm>

namespace {

// One transaction per chunk, so a long run keeps what it finished when a later chunk fails.
constexpr qsizetype students_per_chunk = 100;

QSet<qint64> ids_of(sql::Connection& conn, const QString& statement, const sql::Params& params = {}) {
    QSet<qint64> ids;
    for (const sql::Row& row : conn.execute(statement, params).fetchall())
        if (!row.at(0).isNull())
            ids.insert(row.at(0).toLongLong());
    return ids;
}

void archive_chunk(sql::Connection& conn, const QList<qint64>& chunk) {
    const QString in_list = QStringLiteral("(") + db_detail::placeholders(chunk.size()) + u')';
    sql::Params params;
    for (qint64 id : chunk)
        params << id;
    conn.execute(QStringLiteral("DELETE FROM Rezervasyonlar WHERE ogrenci_id IN ") + in_list, params);
    conn.execute(
        QStringLiteral("UPDATE Ogrenciler SET durum = 'Arsiv', okul_no = okul_no||'-MEZUN'||ogrenci_id "
                       "WHERE ogrenci_id IN ") +
            in_list,
        params);
    conn.commit();
}

// Archives the active students that `selection` picks, except those with an open loan or a debt.
std::pair<qint64, qint64> graduate(sql::Connection& conn, const QString& selection,
                                   const sql::Params& params) {
    try {
        const QSet<qint64> kept =
            ids_of(conn, QStringLiteral("SELECT ogrenci_id FROM Odunc_Islemleri WHERE teslim_tarihi IS NULL "
                                        "UNION SELECT ogrenci_id FROM Ogrenciler WHERE ceza_borcu > 0"));
        const QSet<qint64> selected = ids_of(conn, selection, params);
        if (selected.isEmpty())
            return {0, 0};
        QList<qint64> to_archive = QSet<qint64>(selected).subtract(kept).values();
        const qint64 kept_count = selected.size() - to_archive.size();
        // Ascending ids, so that a failure leaves a predictable set behind.
        std::sort(to_archive.begin(), to_archive.end());

        qint64 archived = 0;
        for (const QList<qint64>& chunk : db_detail::chunks(to_archive, students_per_chunk)) {
            archive_chunk(conn, chunk);
            archived += chunk.size();
        }
        return {archived, kept_count};
    } catch (const std::exception& e) {
        // An error of the rollback itself replaces the graduation error.
        conn.rollback();
        const QString cause = core::error_text(e);
        throw core::AppError(QStringLiteral("Toplu silme hatası: ") + cause, cause);
    }
}

} // namespace

std::pair<qint64, qint64> DatabaseManager::delete_students_by_class_safe(const QString& sinif) {
    return graduate(conn,
                    QStringLiteral("SELECT ogrenci_id FROM Ogrenciler "
                                   "WHERE durum = 'Aktif' AND UPPER(TRIM(sinif)) = UPPER(TRIM(?))"),
                    {sinif});
}

std::pair<qint64, qint64> DatabaseManager::delete_all_students_safe() {
    return graduate(conn, QStringLiteral("SELECT ogrenci_id FROM Ogrenciler WHERE durum = 'Aktif'"), {});
}
