// Graduation of a class or of every student at the end of a school year: students without an
// open loan or a debt are archived and their school numbers retired ("<no>-MEZUN<id>") so the
// numbers are free for new students. Students who still hold a copy or owe a fine are kept.
#include "db/database_manager.h"

#include "db/class_selection.h"
#include "db/id_chunks.h"

#include <QSet>

#include <algorithm>

namespace {

// One transaction per chunk, so a long run keeps what it finished when a later chunk fails.
constexpr qsizetype students_per_chunk = 100;

QSet<qint64> ids_of(const sql::Rows& rows) {
    QSet<qint64> ids;
    for (const sql::Row& row : rows)
        if (!row.at(0).isNull())
            ids.insert(row.at(0).toLongLong());
    return ids;
}

QSet<qint64> ids_read(sql::Connection& conn, const QString& statement) {
    return ids_of(conn.execute(statement).fetchall());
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

// Archives the active students of the class `sinif` (every active student when there is none),
// except those kept.
std::pair<qint64, qint64> graduate(DatabaseManager& db, sql::Connection& conn,
                                   const std::optional<QString>& sinif) {
    try {
        const KeptStudents kept = db.students_kept_from_archiving();
        const sql::Rows active =
            conn.execute(QStringLiteral("SELECT ogrenci_id, sinif FROM Ogrenciler WHERE durum = 'Aktif'"))
                .fetchall();
        const QSet<qint64> selected = ids_of(sinif ? db_detail::rows_of_class(active, *sinif) : active);
        if (selected.isEmpty())
            return {0, 0};
        QList<qint64> to_archive;
        for (qint64 id : selected)
            if (!kept.contains(id))
                to_archive << id;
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

KeptStudents DatabaseManager::students_kept_from_archiving() {
    return {ids_read(conn, QStringLiteral("SELECT DISTINCT ogrenci_id FROM Odunc_Islemleri "
                                          "WHERE teslim_tarihi IS NULL")),
            ids_read(conn, QStringLiteral("SELECT ogrenci_id FROM Ogrenciler WHERE ceza_borcu > 0"))};
}

std::pair<qint64, qint64> DatabaseManager::delete_students_by_class_safe(const QString& sinif) {
    return graduate(*this, conn, sinif);
}

std::pair<qint64, qint64> DatabaseManager::delete_all_students_safe() {
    return graduate(*this, conn, std::nullopt);
}
