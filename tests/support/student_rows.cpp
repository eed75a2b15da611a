/*
 * Builds one INSERT whose column list, placeholders and bound values grow in step, so a field the
 * caller left out is not named and falls to the schema's default.
 */
#include "support/student_rows.h"

#include "support/raw_sql.h"

#include <QStringList>

namespace test {

qint64 add_student(DatabaseManager& db, const StudentFields& student) {
    QStringList columns{QStringLiteral("okul_no"), QStringLiteral("ad"), QStringLiteral("soyad"),
                        QStringLiteral("sinif")};
    // A given id without a number yields 100 + id: ogrenci_id 7 becomes "107", so students with
    // different ids get different numbers. With neither given the number stays empty.
    const QString okul_no = student.okul_no.isEmpty() && student.ogrenci_id
                                ? QString::number(100 + *student.ogrenci_id)
                                : student.okul_no;
    sql::Params values{okul_no, student.ad, student.soyad, student.sinif};
    const auto add_given = [&](const char* column, const auto& value) {
        if (value) {
            columns << QString::fromLatin1(column);
            values << QVariant(*value);
        }
    };
    add_given("ogrenci_id", student.ogrenci_id);
    add_given("okul_birimi", student.okul_birimi);
    add_given("durum", student.durum);
    add_given("veli_telefon", student.veli_telefon);
    add_given("xp", student.xp);
    add_given("ceza_borcu", student.ceza_borcu);
    add_given("mahrumiyet_bitis", student.mahrumiyet_bitis);

    const QString placeholders = QStringList(columns.size(), QStringLiteral("?")).join(u", ");
    const qint64 id = raw_conn(db)
                          .execute(QStringLiteral("INSERT INTO Ogrenciler (%1) VALUES (%2)")
                                       .arg(columns.join(u", "), placeholders),
                                   values)
                          .lastrowid();
    // The row is committed at once, so a test starts with no transaction left open by it.
    raw_conn(db).commit();
    return id;
}

} // namespace test
