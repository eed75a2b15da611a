// The copies a label sheet is printed for, a step at a time: the whole catalogue by id, or the
// copies registered on chosen days.
#include "db/database_manager.h"

sql::Rows DatabaseManager::get_label_day_step(const QVariant& day, const QVariant& after, int rows) {
    // The registration-day index takes each step to its day and, within it, past the last id read.
    QString query = QStringLiteral("SELECT kitap_id, kitap_adi FROM Kitaplar WHERE ");
    sql::Params params;
    if (day.isNull()) {
        query += QStringLiteral("kayit_tarihi IS NULL");
    } else {
        query += QStringLiteral("kayit_tarihi = ?");
        params << day;
    }
    if (!after.isNull()) {
        query += QStringLiteral(" AND kitap_id > ?");
        params << after;
    }
    params << rows;
    return conn.execute(query + QStringLiteral(" ORDER BY kitap_id LIMIT ?"), params).fetchall();
}

sql::Rows DatabaseManager::get_barcode_label_step(const QVariant& after, int rows) {
    const QString columns = QStringLiteral("SELECT kitap_id, kitap_adi FROM Kitaplar");
    const QString order = QStringLiteral(" ORDER BY kitap_id LIMIT ?");
    // A step goes on after the last id read: the primary key's index takes it there.
    if (after.isNull())
        return conn.execute(columns + order, {rows}).fetchall();
    return conn.execute(columns + QStringLiteral(" WHERE kitap_id > ?") + order, {after, rows}).fetchall();
}
