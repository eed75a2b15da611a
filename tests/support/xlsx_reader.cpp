/*
 * Reads a workbook straight from its zip entries and XML. The shared strings are loaded first,
 * because text cells may hold only an index into them; the workbook's sheet list then decides
 * which sheet entries are read and in what order.
 */
#include "support/xlsx_reader.h"

#include <QXmlStreamReader>

#include <stdexcept>
#include <zip.h>

namespace test {

namespace {

QByteArray entry(zip_t* archive, const QString& name) {
    zip_file_t* file = zip_fopen(archive, name.toUtf8().constData(), 0);
    // A missing entry reads as empty bytes, so a workbook without shared strings yields an empty
    // list.
    if (!file)
        return {};
    QByteArray out;
    char buffer[4096];
    zip_int64_t read = 0;
    while ((read = zip_fread(file, buffer, sizeof buffer)) > 0)
        out.append(buffer, qsizetype(read));
    zip_fclose(file);
    return out;
}

QStringList shared_strings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    // One string may be split into several formatted pieces, each with its own t; they are joined
    // until si closes.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si")
            current.clear();
        else if (reader.isStartElement() && reader.name() == u"t")
            current += reader.readElementText();
        else if (reader.isEndElement() && reader.name() == u"si")
            strings << current;
    }
    return strings;
}

// Column letters of a cell reference ("C7") as a zero-based index.
int column_of(QStringView reference) {
    int column = 0;
    for (QChar c : reference) {
        if (!c.isLetter())
            break;
        // Base 26 with A as 1: "AB12" goes 1, then 1 * 26 + 2 = 28, stops at the digit and gives
        // 27. No reference gives -1, and such a cell follows the one before it.
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return column - 1;
}

QList<QStringList> sheet_rows(const QByteArray& xml, const QStringList& strings) {
    QList<QStringList> rows;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"row") {
            rows << QStringList();
        } else if (reader.isStartElement() && reader.name() == u"c") {
            const QString type = reader.attributes().value(QStringLiteral("t")).toString();
            const int column = column_of(reader.attributes().value(QStringLiteral("r")));
            QString value;
            while (!(reader.isEndElement() && reader.name() == u"c") && !reader.atEnd()) {
                reader.readNext();
                if (reader.isStartElement() && (reader.name() == u"v" || reader.name() == u"t"))
                    value += reader.readElementText();
            }
            QStringList& row = rows.last();
            // A sheet may leave out empty cells: with only A1 and C1 present, index 1 is filled
            // with "" so that C1 lands at 2.
            while (row.size() < column)
                row << QString();
            const bool text = type == u"s" || type == u"inlineStr";
            row << (text ? QStringLiteral("s:") : QStringLiteral("n:")) +
                       (type == u"s" ? strings.value(value.toInt()) : value);
        }
    }
    return rows;
}

} // namespace

QList<SheetCells> read_xlsx(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!archive)
        throw std::runtime_error("not a zip file");
    const QStringList strings = shared_strings(entry(archive, QStringLiteral("xl/sharedStrings.xml")));
    QList<SheetCells> sheets;
    QXmlStreamReader book(entry(archive, QStringLiteral("xl/workbook.xml")));
    int index = 0;
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == u"sheet") {
            // The nth listed sheet is read from sheet<n>.xml; relationship ids are not followed,
            // so the entries must be numbered in the workbook's order.
            ++index;
            sheets << SheetCells{
                book.attributes().value(QStringLiteral("name")).toString(),
                sheet_rows(entry(archive, QStringLiteral("xl/worksheets/sheet%1.xml").arg(index)), strings)};
        }
    }
    zip_close(archive);
    if (sheets.isEmpty())
        throw std::runtime_error("no sheets");
    return sheets;
}

} // namespace test
