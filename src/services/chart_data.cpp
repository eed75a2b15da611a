/*
 * Shapes aggregate rows from the database into the parallel lists that the charts draw. The
 * builders read columns by name, take figures through number() and texts through label(), and
 * append to their lists in step, so one index always means one point, bar or wedge. The two share
 * texts rest on percent() and differ only in where the sign stands. Nothing is kept between calls.
 */
#include "services/chart_data.h"

#include "core/py_text.h"

namespace services::charts {

namespace {

// Eight colours for at most eight wedges: SHOWN_CATEGORIES (7) plus "Diğer". Raising that constant
// needs more colours here, since category_wedges indexes this list without a bounds check.
const QStringList wedge_colours = {QStringLiteral("#f1c40f"), QStringLiteral("#2ecc71"),
                                   QStringLiteral("#9b59b6"), QStringLiteral("#34495e"),
                                   QStringLiteral("#e67e22"), QStringLiteral("#1abc9c"),
                                   QStringLiteral("#ecf0f1"), QStringLiteral("#7f8c8d")};

double number(const QVariant& value) {
    // A value that cannot be read as a number is drawn as 0 instead of failing the chart.
    return core::py_float_value(value).value_or(0.0);
}

// A class without a name reaches the chart as a null, shown as Python shows one.
QString label(const QVariant& value) {
    return core::py_str(value);
}

double percent(double value, double total) {
    // The test keeps an empty total from dividing by zero. 1 of 8 gives 12.5.
    return total > 0 ? value / total * 100.0 : 0.0;
}

} // namespace

Series top_classes(const sql::Rows& rows) {
    Series series;
    for (qsizetype i = 0; i < rows.size() && i < SHOWN_CLASSES; ++i) {
        series.labels << label(rows[i][u"sinif"]);
        series.values << number(rows[i][u"toplam_odunc"]);
    }
    return series;
}

Series monthly_trend(const sql::Rows& rows) {
    Series series;
    for (const sql::Row& row : rows) {
        // Skipped before either list grows, so labels and values stay aligned.
        if (core::is_none(row[u"ay"]))
            continue;
        series.labels << label(row[u"ay"]);
        series.values << number(row[u"adet"]);
    }
    return series;
}

Wedges category_wedges(const sql::Rows& rows) {
    Wedges wedges;
    double rest = 0.0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double count = number(rows[i][u"adet"]);
        // With counts 9, 8, 7, 6, 5, 4, 3, 2, 1 the last two fall here and make a rest of 3.
        if (i >= SHOWN_CATEGORIES) {
            rest += count;
            continue;
        }
        wedges.labels << label(rows[i][u"kategori"]);
        wedges.values << count;
    }
    // No "Diğer" wedge appears for seven categories or fewer, nor when the others add up to zero.
    if (rest > 0) {
        wedges.labels << QStringLiteral("Diğer");
        wedges.values << rest;
    }
    for (qsizetype i = 0; i < wedges.values.size(); ++i)
        wedges.colours << wedge_colours[i];
    return wedges;
}

Series top_titles(const sql::Rows& rows) {
    Series series;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        const QString title = label((*row)[u"kitap_adi"]);
        series.labels << shortened_title(title);
        series.values << number((*row)[u"toplam"]);
        // The tip words the count from the stored value, not from the double that goes into the
        // values.
        series.tips << title + QStringLiteral(": ") + label((*row)[u"toplam"]);
    }
    return series;
}

QString shortened_title(const QString& title) {
    const QList<uint> code_points = title.toUcs4();
    // Exactly 20 code points stay whole; 21 become 20 plus the two dots, 22 in all.
    if (code_points.size() <= TITLE_LENGTH)
        return title;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()), TITLE_LENGTH) +
           QStringLiteral("..");
}

QString wedge_share(double value, double total) {
    return core::py_format_fixed(percent(value, total), 1) + u'%';
}

QString summary_share(double value, double total) {
    return u'%' + core::py_format_fixed(percent(value, total), 1);
}

} // namespace services::charts
