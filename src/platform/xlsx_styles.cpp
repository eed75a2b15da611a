/*
 * Works out which cell styles show dates. One pass over the styles XML collects the custom format
 * codes and each cell style's format id; the two are joined only afterwards, so their order in the
 * XML does not matter.
 */
#include "platform/xlsx_styles.h"

#include "platform/xlsx_package.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace platform::xlsx {

using namespace Qt::StringLiterals;

namespace {

bool is_builtin_date(int format_id) {
    return (format_id >= 14 && format_id <= 22) || (format_id >= 45 && format_id <= 47);
}

// The custom number formats by id, and the format id of each cell style in order.
struct StyleTables {
    QHash<int, QString> codes;
    QList<int> cell_formats;
};

// Only <xf> elements inside <cellXfs> are counted, because cells index that list; entries from
// elsewhere would shift every later style.
StyleTables read_style_tables(const QByteArray& styles_xml) {
    StyleTables tables;
    QXmlStreamReader xml(styles_xml);
    bool in_cell_styles = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            in_cell_styles = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto attrs = xml.attributes();
        if (xml.name() == u"numFmt")
            tables.codes.insert(attrs.value("numFmtId"_L1).toInt(), attrs.value("formatCode"_L1).toString());
        else if (xml.name() == u"cellXfs")
            in_cell_styles = true;
        else if (xml.name() == u"xf" && in_cell_styles)
            tables.cell_formats.append(attrs.value("numFmtId"_L1).toInt());
    }
    if (xml.hasError())
        throw_unreadable(QStringLiteral("dosyanın biçim bilgisi bozuk."));
    return tables;
}

} // namespace

bool is_date_format(int format_id, const QString& format_code) {
    if (format_code.isEmpty())
        return is_builtin_date(format_id);
    // These parts may hold date letters without being dates: "[Red]0.00" would match on its "d",
    // but is reduced to "0.00". "dd\.mm\.yyyy" still leaves "ddmmyyyy" and counts as a date.
    static const QRegularExpression literal_parts(QStringLiteral(R"("[^"]*"|\\.|\[[^\]]*\]|_.|\*.)"));
    static const QRegularExpression date_letters(QStringLiteral("[dmyhDMYH]"));
    QString code = format_code;
    return code.remove(literal_parts).contains(date_letters);
}

QList<bool> read_date_styles(const QByteArray& styles_xml) {
    const StyleTables tables = read_style_tables(styles_xml);
    QList<bool> dates;
    dates.reserve(tables.cell_formats.size());
    // An id without a custom code yields an empty text, which sends is_date_format to the built-in
    // ranges; a custom code takes precedence over them.
    for (int id : tables.cell_formats)
        dates.append(is_date_format(id, tables.codes.value(id)));
    return dates;
}

} // namespace platform::xlsx
