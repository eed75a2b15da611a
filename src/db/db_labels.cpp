// The copies a label sheet is printed for, chosen by registration day.
#include "db/database_manager.h"

#include "db/id_chunks.h"

sql::Rows DatabaseManager::get_label_days() {
    return conn
        .execute(QStringLiteral(
            "SELECT kayit_tarihi, COUNT(*) FROM Kitaplar GROUP BY kayit_tarihi ORDER BY kayit_tarihi DESC"))
        .fetchall();
}

sql::Rows DatabaseManager::get_label_data_for_days(const QList<QVariant>& days) {
    sql::Params dated;
    bool undated = false;
    for (const QVariant& day : days) {
        if (day.isNull())
            undated = true;
        else
            dated << day;
    }
    const QString columns = QStringLiteral("SELECT kitap_id, kitap_adi FROM Kitaplar WHERE ");
    const QString order = QStringLiteral(" ORDER BY kayit_tarihi DESC, kitap_id");
    sql::Rows rows;
    for (const sql::Params& chunk : db_detail::chunks(dated, db_detail::ids_per_statement))
        rows += conn.execute(columns + QStringLiteral("kayit_tarihi IN (") +
                                 db_detail::placeholders(chunk.size()) + u')' + order,
                             chunk)
                    .fetchall();
    if (undated)
        rows += conn.execute(columns + QStringLiteral("kayit_tarihi IS NULL") + order).fetchall();
    return rows;
}

sql::Rows DatabaseManager::get_barcode_label_step(const QVariant& after, int rows) {
    const QString columns = QStringLiteral("SELECT kitap_id, kitap_adi FROM Kitaplar");
    const QString order = QStringLiteral(" ORDER BY kitap_id LIMIT ?");
    // A step goes on after the last id read: the primary key's index takes it there.
    if (after.isNull())
        return conn.execute(columns + order, {rows}).fetchall();
    return conn.execute(columns + QStringLiteral(" WHERE kitap_id > ?") + order, {after, rows}).fetchall();
}
