#pragma once

#include "db/sql.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the statistics page draws, made from the database's aggregate rows: labels and values
// per chart, in drawing order. No widget here, so the mapping is tested on its own.
namespace services::charts {

// Labels and values of one chart, position by position.
struct Series {
    QStringList labels;
    QList<double> values;
    // Per position the whole label with its count, where a label is shortened (the titles).
    QStringList tips;
    bool operator==(const Series&) const = default;
};

// The pie: labels, values and wedge colours in list order (largest first, "Diğer" last).
struct Wedges {
    QStringList labels;
    QList<double> values;
    QStringList colours;
    bool operator==(const Wedges&) const = default;
};

inline constexpr int SHOWN_CLASSES = 10;
inline constexpr int SHOWN_CATEGORIES = 7;
inline constexpr int TITLE_LENGTH = 20;

// The first ten rows of sinif, toplam_odunc (most loans first, ties by class text).
Series top_classes(const sql::Rows& rows);
// Every month of ay, adet in order; a month the database could not form (a loan day it cannot
// read gives a null month) is left out instead of drawn as a bogus point.
Series monthly_trend(const sql::Rows& rows);
// The first seven categories of kategori, adet, then "Diğer" with the sum of the rest.
Wedges category_wedges(const sql::Rows& rows);
// Titles of kitap_adi, toplam shortened to twenty code points, reversed so that the most-read
// title is drawn on top; the tips give each whole title and its count ("Nutuk: 9").
Series top_titles(const sql::Rows& rows);

// A title of more than twenty code points as its first twenty and "..".
QString shortened_title(const QString& title);
// The wedge's share of the whole with one decimal and the sign after it ("12.5%").
QString wedge_share(double value, double total);
// A category's share of the whole as the summary writes it ("%12.5"); "%0.0" for an empty total.
QString summary_share(double value, double total);

} // namespace services::charts
