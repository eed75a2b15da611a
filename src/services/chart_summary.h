#pragma once

#include "db/sql.h"
#include "platform/xlsx_writer.h"

#include <QList>
#include <QVariant>

// The data behind the four charts as one snapshot, read once when the accessible summary opens:
// the summary's tables and its workbook both show it.
namespace services::charts {

// One category as the summary lists it: every category, with its share of all ("%12.5").
struct CategoryRecord {
    QVariant kategori;
    QVariant adet;
    QString yuzde;
};

// One of the most-read titles; the author is not kept.
struct TitleRecord {
    QVariant kitap_adi;
    QVariant toplam;
};

struct SummaryData {
    sql::Rows sinif_stats; // every class; the summary shows the first ten
    sql::Rows trend_stats;
    QList<CategoryRecord> kategori_verisi;
    QList<TitleRecord> kitap_verisi;

    // Reads the four data sets on `conn` (a worker's read connection); a failing class or
    // most-read query is thrown.
    static SummaryData read(sql::Connection& conn);
    // The first ten class rows, as section and sheet 1 show them.
    sql::Rows shown_classes() const;
    bool empty() const;
};

// The workbook's sheets in order, each only when its data set has rows: "Sınıflar",
// "Aylık Trend", "Kategoriler", "Popüler Kitaplar".
QList<platform::xlsx::Sheet> summary_sheets(const SummaryData& data);

} // namespace services::charts
