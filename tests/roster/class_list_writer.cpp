/*
 * Draws class lists as a PDF and makes up the students to fill them. write_class_list cuts each
 * class into pages and passes each slice to draw_page, which puts the texts at fixed places.
 * generated_school uses no randomness, so the same class sizes give the same school each time.
 */
#include "class_list_writer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace test {

namespace {

constexpr double kHeaderTop = 110;
constexpr double kFirstRowTop = 130;
constexpr double kRowStep = 20;

// drawText takes the baseline, so the font's ascent is added to make top the upper edge of the
// text.
void draw_at_top(QPainter& painter, double x, double top, const QString& text) {
    painter.drawText(QPointF(x, top + QFontMetricsF(painter.font()).ascent()), text);
}

// Draws one text as two pieces that meet without a gap, the second starting where the first one's
// advance ends: "ILGIN" becomes "IL" and "GIN".
void draw_split(QPainter& painter, double x, double top, const QString& text) {
    const QString first = text.left(text.size() / 2);
    draw_at_top(painter, x, top, first);
    draw_at_top(painter, x + QFontMetricsF(painter.font()).horizontalAdvance(first), top,
                text.mid(first.size()));
}

void draw_page(QPainter& painter, const ClassListClass& group, qsizetype first, qsizetype last) {
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    draw_at_top(painter, 40, 26, group.school);
    draw_at_top(painter, 40, 48, group.title);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    const QList<std::pair<double, QString>> header = {{40, "S.No"}, {80, "Öğrenci"}, {122, "No"},
                                                      {170, "Adı"}, {320, "Soyadı"}, {470, "Cinsiyeti"}};
    for (const auto& [x, label] : header)
        draw_at_top(painter, x, kHeaderTop, label);
    for (qsizetype i = first; i < last; ++i) {
        const ClassListStudent& student = group.students[i];
        // The place on the page restarts with each slice while the printed number runs on through
        // the class: with 25 rows a page, i = 25 prints 26 at top 130.
        const double top = kFirstRowTop + kRowStep * double(i - first);
        draw_at_top(painter, 40, top, QString::number(i + 1));
        draw_at_top(painter, 80, top, student.okul_no);
        // Every third row, from the second on, has its name drawn in two pieces.
        if (i % 3 == 1)
            draw_split(painter, 170, top, student.ad);
        else
            draw_at_top(painter, 170, top, student.ad);
        draw_at_top(painter, 320, top, student.soyad);
        draw_at_top(painter, 470, top, i % 2 ? QStringLiteral("Kız") : QStringLiteral("Erkek"));
    }
}

} // namespace

void write_class_list(const QString& path, const QList<ClassListClass>& classes, int rows_per_page) {
    QPdfWriter writer(path);
    // At 72 units to the inch one painter unit is one point, and without margins the origin is the
    // corner of the page.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    // Declared after writer, so it is destroyed first and finishes the document while the writer
    // still exists.
    QPainter painter(&writer);
    bool first_page = true;
    for (const ClassListClass& group : classes) {
        // rows_per_page must be above zero or start never advances. A class without students gets
        // no page.
        for (qsizetype start = 0; start < group.students.size(); start += rows_per_page) {
            // The writer starts with a page open, so a new one is asked for only from the second
            // slice on, across all classes.
            if (!first_page)
                writer.newPage();
            first_page = false;
            draw_page(painter, group, start,
                      std::min<qsizetype>(start + rows_per_page, group.students.size()));
        }
    }
}

QList<ClassListClass> generated_school(const QList<int>& class_sizes) {
    static const QStringList given = {"AYŞE NUR", "İSMAİL", "ILGIN",      "ÇAĞLA", "ÖZGÜR", "ŞÜKRÜ",
                                      "GÜLŞEN",   "IŞIL",   "MEHMET ALİ", "DOĞAN", "ÜMİT",  "İPEK"};
    static const QStringList surnames = {"YILDIRIM", "ÖZTÜRK", "ŞAHİN", "DOĞAN",     "ÇELİK",
                                         "AĞAOĞLU",  "KILIÇ",  "GÜNEŞ", "ERKEKOĞLU", "İNCE"};
    QList<ClassListClass> school;
    // Runs on across the classes, so no number occurs twice.
    int number = 1000;
    for (qsizetype c = 0; c < class_sizes.size(); ++c) {
        // Grades go round from 9 to 12 and the branch moves on after four classes: 9/A to 12/A,
        // then 9/B. After 24 classes the names repeat.
        const int grade = 9 + int(c % 4);
        const QChar branch = QChar(u'A' + int(c / 4 % 6));
        school.append({QStringLiteral("Atatürk Anadolu Lisesi"),
                       QStringLiteral("%1. Sınıf / %2 Şubesi").arg(grade).arg(branch),
                       QStringLiteral("%1/%2").arg(grade).arg(branch),
                       {}});
        // Names follow from the number: 1000 % 12 = 4 gives ÖZGÜR and 7000 % 10 = 0 gives
        // YILDIRIM. A full name comes back after 60 students.
        for (int i = 0; i < class_sizes[c]; ++i, ++number)
            school.last().students.append({QString::number(number), given[number % given.size()],
                                           surnames[number * 7 % surnames.size()]});
    }
    return school;
}

} // namespace test
