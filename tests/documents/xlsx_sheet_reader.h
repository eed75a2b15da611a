#pragma once

// A reader of the test's own for the first sheet of a workbook, so that what the program writes
// is checked by code that shares nothing with its writer: the shared strings, inline strings and
// numbers of xl/worksheets/sheet1.xml, with each cell's kind.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QXmlStreamReader>

#include <zip.h>

namespace test {

struct SheetCell {
    QString kind; // "s" shared string, "inlineStr", "n" number
    QString text;
    bool operator==(const SheetCell&) const = default;
};

struct Sheet {
    QString name;
    QMap<QString, SheetCell> cells; // by reference, "A1"
    QMap<QString, int> styles;      // the style index of each cell, 0 when unstyled
};

inline QByteArray zip_entry(zip_t* archive, const char* name) {
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0)
        return {};
    QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        return {};
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    return bytes;
}

inline Sheet read_first_sheet(const QString& path) {
    Sheet sheet;
    int error = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return sheet;
    QStringList shared;
    QXmlStreamReader strings(zip_entry(archive, "xl/sharedStrings.xml"));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si")
            shared << strings.readElementText(QXmlStreamReader::IncludeChildElements);
    QXmlStreamReader workbook(zip_entry(archive, "xl/workbook.xml"));
    while (!workbook.atEnd())
        if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == u"sheet" &&
            sheet.name.isEmpty())
            sheet.name = workbook.attributes().value(QLatin1String("name")).toString();
    QXmlStreamReader xml(zip_entry(archive, "xl/worksheets/sheet1.xml"));
    QString reference, kind;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"c") {
            reference = xml.attributes().value(QLatin1String("r")).toString();
            kind = xml.attributes().hasAttribute(QLatin1String("t"))
                       ? xml.attributes().value(QLatin1String("t")).toString()
                       : QStringLiteral("n");
            sheet.styles[reference] = xml.attributes().value(QLatin1String("s")).toInt();
        } else if (xml.name() == u"v") {
            const QString value = xml.readElementText();
            sheet.cells[reference] = {kind, kind == u"s" ? shared.value(value.toInt()) : value};
        } else if (xml.name() == u"is") {
            sheet.cells[reference] = {kind, xml.readElementText(QXmlStreamReader::IncludeChildElements)};
        }
    }
    zip_close(archive);
    return sheet;
}

} // namespace test
