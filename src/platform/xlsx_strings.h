#pragma once

#include <QString>
#include <QStringList>

class QXmlStreamReader;

namespace platform::xlsx {

class EntryStream;

// The text of a string item (<si> of the shared strings, <is> of an inline string), the reader
// standing on its start element: the plain text or the rich-text runs joined, without the
// phonetic guide, and with the _xHHHH_ escapes writers use for control characters undone.
QString read_string_item(QXmlStreamReader& xml);

// The shared-string table, in order. Throws the unreadable-workbook message on damage.
QStringList read_shared_strings(EntryStream& stream);

} // namespace platform::xlsx
