/*
 * Gathers the texts of string items, for the shared table and for inline strings in cells alike.
 * read_shared_strings finds each item and leaves its content to read_string_item, which joins the
 * pieces and then undoes the escapes.
 */
#include "platform/xlsx_strings.h"

#include "platform/xlsx_package.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace platform::xlsx {

namespace {

// More distinct texts than a sheet could ever hold cells for means damage, not a roster.
constexpr qsizetype max_shared_strings = 2'000'000;

// Works in one pass over the original text, so a decoded character never becomes part of another
// escape: "_x005F_x000D_" gives "_x000D_", not a carriage return.
QString unescape(QString text) {
    if (!text.contains(u"_x"))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += QStringView(text).mid(from, match.capturedStart() - from);
        out += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

QString read_string_item(QXmlStreamReader& xml) {
    // Kept because the loop moves the reader on; the end tag of this name ends the item, and the
    // reader is left there.
    const QString item = xml.name().toString();
    QString text;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == item)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"t")
            text += xml.readElementText();
        else if (xml.name() == u"rPh" || xml.name() == u"phoneticPr")
            xml.skipCurrentElement();
    }
    return unescape(text);
}

QStringList read_shared_strings(EntryStream& stream) {
    QStringList strings;
    QXmlStreamReader xml(&stream);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"si")
            continue;
        if (strings.size() == max_shared_strings)
            throw_unreadable(QStringLiteral("dosyanın içeriği beklenmeyecek kadar büyük."));
        // Empty items are appended as well, since cells refer to strings by position and a gap
        // would shift the later ones.
        strings.append(read_string_item(xml));
    }
    stream.throw_if_failed();
    if (xml.hasError())
        throw_unreadable(QStringLiteral("dosyanın metin tablosu bozuk."));
    return strings;
}

} // namespace platform::xlsx
