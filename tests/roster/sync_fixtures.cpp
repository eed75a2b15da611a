/*
 * Turns short pipe-separated texts into database rows or class-list rows, and reads the student
 * table back in the same style for comparison. Leading fields are indexed and must be present;
 * optional ones at the end go through value(), which gives an empty string or the stated default
 * when they are missing.
 */
#include "sync_fixtures.h"

#include "support/circulation_rows.h"
#include "support/student_rows.h"

namespace test {

QHash<QString, qint64> add_register(DatabaseManager& db, const QStringList& students) {
    QHash<QString, qint64> ids;
    for (const QString& line : students) {
        // The class is read as f[4], so its separator is needed even when it is empty:
        // "Lise|12|ALİ|KAYA|" stores NULL.
        const QStringList f = line.split(u'|');
        const QString durum = f.value(5);
        const qint64 id = add_student(
            db, {.okul_no = f[1],
                 .okul_birimi = f[0],
                 .ad = f[2],
                 .soyad = f[3],
                 .sinif = f[4].isEmpty() ? QVariant() : QVariant(f[4]),
                 .durum = durum.isEmpty() ? std::nullopt : std::optional<QString>(durum),
                 .ceza_borcu = f.value(6) == u"debt" ? std::optional<QVariant>(5.0) : std::nullopt});
        // When two texts share a school number, the later id replaces the earlier one in the
        // answer.
        ids.insert(f[1], id);
        if (f.value(6) == u"loan") {
            // The copy's code is built from the student's id, so several borrowers in one call
            // each get a copy of their own. The copy goes in before the loan that names it.
            const QString copy = QStringLiteral("K") + QString::number(id);
            insert(
                db,
                CopyRow{copy, QStringLiteral("978"), QStringLiteral("Kitap"), {}, {}, STATUS_ODUNC_VERILDI});
            insert(db, LoanRow{id, copy, id, QStringLiteral("2025-01-01"), QStringLiteral("2025-01-15")});
        }
    }
    return ids;
}

// A file name needs the unit's place kept, as in "12|ALİ|KAYA|9/A||b.pdf"; without a unit the row
// carries an empty one.
QList<roster::StudentPdfRow> class_list_rows(const QStringList& rows) {
    QList<roster::StudentPdfRow> list;
    for (const QString& line : rows) {
        const QStringList f = line.split(u'|');
        list << roster::StudentPdfRow{
            f.value(5, QStringLiteral("liste.pdf")), f[0], f[1], f[2], f[3], f.value(4)};
    }
    return list;
}

QStringList register_dump(DatabaseManager& db) {
    return query(db, QStringLiteral("SELECT ogrenci_id, okul_no, okul_birimi, ad, soyad, sinif, durum "
                                    "FROM Ogrenciler ORDER BY ogrenci_id"));
}

} // namespace test
