#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform::xlsx {

// Whether a number format shows a date or a time: the built-in formats 14 to 22 and 45 to 47,
// or a format code with a day, month, year or hour part outside quotes, escapes and [...]
// sections (a colour or a currency).
bool is_date_format(int format_id, const QString& format_code);

// For each cell style (the `s` index of a cell), whether its number is a date.
QList<bool> read_date_styles(const QByteArray& styles_xml);

} // namespace platform::xlsx
