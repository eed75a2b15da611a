/*
 * Builds both sides of one synchronisation: students written to the database, and a class list
 * that overlaps them by school number. Number, name and branch come from the same index i in both
 * functions, so row i of the list meets student i of the register. That holds as long as moved
 * does not exceed seeded; the students from moved up to seeded are the ones the list leaves out.
 */
#include "sync_apply_school.h"

#include "support/student_rows.h"

namespace test {

namespace {

constexpr int seeded = 300;
constexpr int moved = 200;
constexpr int added = 100;

// The branch letter repeats every six students: i = 0 gives 9/A, 5 gives 9/F and 6 gives 9/A
// again. The next year's list takes the last character of this text, so 9/F becomes 10/F.
QString seeded_class(int i) {
    return QStringLiteral("9/") + QChar(u'A' + i % 6);
}

} // namespace

void seed_sync_school(DatabaseManager& db) {
    for (int i = 0; i < seeded; ++i)
        add_student(db, {.okul_no = QString::number(1000 + i),
                         .okul_birimi = QStringLiteral("Lise"),
                         .ad = QStringLiteral("AD%1").arg(i),
                         .soyad = QStringLiteral("SOYAD"),
                         .sinif = seeded_class(i)});
}

QList<roster::StudentPdfRow> next_year_class_list() {
    QList<roster::StudentPdfRow> rows;
    for (int i = 0; i < moved; ++i)
        rows << roster::StudentPdfRow{QStringLiteral("okul.pdf"),
                                      QString::number(1000 + i),
                                      QStringLiteral("AD%1").arg(i),
                                      QStringLiteral("SOYAD"),
                                      QStringLiteral("10/") + seeded_class(i).back(),
                                      {}};
    // Numbers from 5000 up stay clear of the seeded 1000 to 1299, so none of these rows shares a
    // number with a stored student.
    for (int i = 0; i < added; ++i)
        rows << roster::StudentPdfRow{QStringLiteral("okul.pdf"),      QString::number(5000 + i),
                                      QStringLiteral("YENİ%1").arg(i), QStringLiteral("ÖĞRENCİ"),
                                      QStringLiteral("9/A"),           {}};
    return rows;
}

} // namespace test
