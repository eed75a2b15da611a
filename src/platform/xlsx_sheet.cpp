/*
 * Turns a worksheet's XML into a full rectangular table in two stages. read_sheet walks the XML
 * once and hands rows and cells to a SheetCollector, which works out their positions, resolves
 * their texts through the context's shared strings and date styles, and keeps only the non-empty
 * values in sparse rows. After the stream and the XML have been checked for errors, table()
 * measures the used area and spreads the values over it.
 */
#include "platform/xlsx_sheet.h"

#include "platform/xlsx_cell_text.h"
#include "platform/xlsx_package.h"
#include "platform/xlsx_strings.h"

#include <QXmlStreamReader>

#include <optional>
#include <utility>
#include <vector>

namespace platform::xlsx {

using namespace Qt::StringLiterals;

namespace {

// Excel's own limits; a position beyond them is damage.
constexpr int max_rows = 1'048'576;
constexpr int max_columns = 16'384;
// Far beyond a school's catalogue, small enough that the table fits in memory.
constexpr qsizetype max_values = 2'000'000;
// Limits the area, not the values: two values in opposite corners of the largest sheet would
// otherwise ask for 1,048,576 * 16,384, about 17 billion cells.
constexpr qint64 max_table_cells = 10'000'000;

struct SparseRow {
    int index = 0;
    std::vector<std::pair<int, QString>> cells; // column, text; values only
};

[[noreturn]] void throw_damaged_sheet() {
    throw_unreadable(QStringLiteral("sayfanın içeriği bozuk."));
}

[[noreturn]] void throw_too_large() {
    throw_unreadable(QStringLiteral("sayfa beklenmeyecek kadar büyük."));
}

// The 0-based column of a reference such as "AB12"; `fallback` when the cell has none.
int column_of(QStringView reference, int fallback) {
    if (reference.isEmpty())
        return fallback;
    // The letters are base-26 digits running from 1 to 26, with no zero. "AB12" gives 1, then 1 *
    // 26 + 2 = 28, stops at the "1" and returns 27. Checking the limit inside the loop keeps a
    // long run of letters from overflowing.
    int column = 0;
    for (QChar ch : reference) {
        if (ch < u'A' || ch > u'Z')
            break;
        column = column * 26 + (ch.unicode() - u'A' + 1);
        if (column > max_columns)
            throw_damaged_sheet();
    }
    if (column == 0)
        throw_damaged_sheet();
    return column - 1;
}

// The 0-based row of a <row>; `fallback` when it has no number.
int row_of(QStringView number, int fallback) {
    // The fallback is 0-based and the attribute 1-based, so it is raised by one to pass the same
    // range check; an unnumbered row after the last possible one is refused too.
    bool ok = number.isEmpty();
    const int row = ok ? fallback + 1 : number.toInt(&ok);
    if (!ok || row < 1 || row > max_rows)
        throw_damaged_sheet();
    return row - 1;
}

struct StoredCell {
    QString type;
    int style = 0;
    std::optional<QString> value; // <v>
    QString inline_text;          // <is>
};

// Expects the reader on the cell's start tag and leaves it on the end tag. Attributes are taken
// first because they belong to the current tag; a cell without a style gets index 0.
StoredCell read_stored_cell(QXmlStreamReader& xml) {
    StoredCell cell;
    const auto attrs = xml.attributes();
    cell.type = attrs.value("t"_L1).toString();
    cell.style = attrs.value("s"_L1).toInt();
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v")
            cell.value = xml.readElementText();
        else if (xml.name() == u"is")
            cell.inline_text = read_string_item(xml);
        else
            xml.skipCurrentElement(); // the formula itself, extensions
    }
    return cell;
}

QString shared_string(const SheetContext& context, const QString& index) {
    bool ok = false;
    const qsizetype at = index.toLongLong(&ok);
    if (!ok || at < 0 || at >= context.shared_strings.size())
        throw_damaged_sheet();
    return context.shared_strings[at];
}

// The cell's text; none for a missing value.
std::optional<QString> cell_text(const StoredCell& cell, const SheetContext& context) {
    // Inline text is in <is>, so this type must be settled before a missing <v> makes the cell
    // count as missing.
    if (cell.type == u"inlineStr")
        return cell.inline_text;
    if (!cell.value || cell.type == u"e")
        return std::nullopt;
    const QString& value = *cell.value;
    if (cell.type == u"s")
        return shared_string(context, value);
    if (cell.type == u"str")
        return value;
    if (cell.type == u"b")
        return value == u"1" ? QStringLiteral("True") : QStringLiteral("False");
    if (cell.type == u"d")
        return iso_date_text(value);
    // A style index outside the list is read as a plain number, not as damage.
    const bool is_date =
        cell.style >= 0 && cell.style < context.date_styles.size() && context.date_styles[cell.style];
    return is_date ? serial_date_text(value, context.date1904) : number_text(value);
}

// Expects start_row before the cells of each row and table() after the last one. It holds the
// context by reference, so the context must outlive it.
class SheetCollector {
public:
    explicit SheetCollector(const SheetContext& context) : context_(context) {}

    void start_row(QStringView number) {
        row_ = row_of(number, row_ + 1);
        next_column_ = 0;
    }

    void add_cell(QXmlStreamReader& xml) {
        if (row_ < 0)
            throw_damaged_sheet(); // a cell outside any row
        // The reference has to be read before read_stored_cell moves the reader on. The position
        // advances for empty cells too: after an empty C5, a cell without a reference lands in D5.
        const int column = column_of(xml.attributes().value("r"_L1), next_column_);
        next_column_ = column + 1;
        std::optional<QString> text = cell_text(read_stored_cell(xml), context_);
        if (!text || text->isEmpty())
            return;
        if (++values_ > max_values)
            throw_too_large();
        // Only rows with a value are kept, so a flood of empty rows costs no memory.
        if (rows_.empty() || rows_.back().index != row_)
            rows_.push_back({row_, {}});
        rows_.back().cells.emplace_back(column, std::move(*text));
    }

    SheetTable table() const {
        int height = 0;
        int width = 0;
        for (const SparseRow& row : rows_)
            for (const auto& cell : row.cells) {
                height = std::max(height, row.index + 1);
                width = std::max(width, cell.first + 1);
            }
        // Widened before multiplying, since the largest height times the largest width does not
        // fit in an int.
        if (qint64(height) * width > max_table_cells)
            throw_too_large();
        SheetTable table;
        table.rows.fill(QStringList(width), height);
        table.present.fill(QList<bool>(width, false), height);
        // Values are placed by index, so rows stored out of order or twice still land correctly;
        // for a repeated position the later value wins.
        for (const SparseRow& row : rows_)
            for (const auto& [column, text] : row.cells) {
                table.rows[row.index][column] = text;
                table.present[row.index][column] = true;
            }
        return table;
    }

private:
    const SheetContext& context_;
    std::vector<SparseRow> rows_;
    int row_ = -1; // the row being read, 0-based
    int next_column_ = 0;
    qsizetype values_ = 0;
};

} // namespace

SheetTable read_sheet(EntryStream& stream, const SheetContext& context) {
    SheetCollector collector(context);
    QXmlStreamReader xml(&stream);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row")
            collector.start_row(xml.attributes().value("r"_L1));
        else if (xml.name() == u"c")
            collector.add_cell(xml);
    }
    // Asked first, so that a failure of the stream itself is reported ahead of the XML error it
    // may have caused.
    stream.throw_if_failed();
    if (xml.hasError())
        throw_damaged_sheet();
    return collector.table();
}

} // namespace platform::xlsx
