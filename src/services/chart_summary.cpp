/*
 * Reads the figures behind the charts into one SummaryData and lays them out as workbook sheets.
 * read() runs the four queries, then works out each category's share; afterwards the other
 * functions use only the stored rows and records, so they need no connection and agree with each
 * other. Classes and months are kept as raw rows, categories and titles as records.
 */
#include "services/chart_summary.h"

#include "core/py_text.h"
#include "db/report_reads.h"
#include "services/chart_data.h"

namespace services::charts {

namespace {

// Passed to the query itself, so kitap_verisi needs no later cut, unlike the class rows.
constexpr int summary_titles = 10;

QList<QVariantList> row_values(const sql::Rows& rows) {
    QList<QVariantList> values;
    // Takes the cells as the row lists them, without looking up names, so the columns of the class
    // and trend queries must line up with the headings in summary_sheets.
    for (const sql::Row& row : rows)
        values << row.values();
    return values;
}

} // namespace

SummaryData SummaryData::read(sql::Connection& conn) {
    // One statement after the other, in the charts' order: the first failing one is thrown.
    SummaryData data;
    data.sinif_stats = report_reads::stats_by_class(conn);
    data.trend_stats = report_reads::monthly_reading_trend(conn);
    const sql::Rows categories = report_reads::category_distribution(conn);
    const sql::Rows titles = report_reads::most_read_books(conn, summary_titles);
    // A first pass over the categories, because no share can be worked out before the total is
    // known. Counts 1 and 7 give a total of 8 and the shares "%12.5" and "%87.5". An unreadable
    // count adds 0.
    double total = 0.0;
    for (const sql::Row& row : categories)
        total += core::py_float_value(row[u"adet"]).value_or(0.0);
    for (const sql::Row& row : categories)
        data.kategori_verisi << CategoryRecord{
            row[u"kategori"], row[u"adet"],
            summary_share(core::py_float_value(row[u"adet"]).value_or(0.0), total)};
    for (const sql::Row& row : titles)
        data.kitap_verisi << TitleRecord{row[u"kitap_adi"], row[u"toplam"]};
    return data;
}

sql::Rows SummaryData::shown_classes() const {
    // mid() returns the whole list when it holds fewer than ten rows.
    return sinif_stats.mid(0, SHOWN_CLASSES);
}

// True exactly when summary_sheets would return no sheet, as both test the same four sets; keep
// them in step when a set is added.
bool SummaryData::empty() const {
    return sinif_stats.isEmpty() && trend_stats.isEmpty() && kategori_verisi.isEmpty() &&
           kitap_verisi.isEmpty();
}

QList<platform::xlsx::Sheet> summary_sheets(const SummaryData& data) {
    QList<platform::xlsx::Sheet> sheets;
    if (!data.sinif_stats.isEmpty())
        sheets << platform::xlsx::Sheet{QStringLiteral("Sınıflar"),
                                        {QStringLiteral("Sınıf"), QStringLiteral("Okunan Kitap")},
                                        row_values(data.shown_classes())};
    // The trend rows go in unfiltered: a row with a null month, which monthly_trend leaves out of
    // the chart, still appears in this sheet.
    if (!data.trend_stats.isEmpty())
        sheets << platform::xlsx::Sheet{QStringLiteral("Aylık Trend"),
                                        {QStringLiteral("Ay"), QStringLiteral("Okunan Kitap")},
                                        row_values(data.trend_stats)};
    if (!data.kategori_verisi.isEmpty()) {
        platform::xlsx::Sheet sheet{
            QStringLiteral("Kategoriler"),
            {QStringLiteral("Kategori"), QStringLiteral("Adet"), QStringLiteral("Yüzde")},
            {}};
        // Built from the records because the share is worked out in read() and is not a column of
        // the query.
        for (const CategoryRecord& record : data.kategori_verisi)
            sheet.rows << QVariantList{record.kategori, record.adet, record.yuzde};
        sheets << sheet;
    }
    if (!data.kitap_verisi.isEmpty()) {
        platform::xlsx::Sheet sheet{QStringLiteral("Popüler Kitaplar"),
                                    {QStringLiteral("Kitap Adı"), QStringLiteral("Toplam Okunma")},
                                    {}};
        for (const TitleRecord& record : data.kitap_verisi)
            sheet.rows << QVariantList{record.kitap_adi, record.toplam};
        sheets << sheet;
    }
    return sheets;
}

} // namespace services::charts
