#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace platform::xlsx {

// One cell to write: empty, text (never read as a formula) or a number.
using Cell = std::variant<std::monostate, QString, double>;

// Writes a workbook with one sheet "Sheet1": the header row in bold, with a thin border all
// round, centred and aligned to the top, then the data rows unformatted. Replaces a file of that
// name. Throws std::runtime_error with the library's reason when the file cannot be written.
void write_sheet(const QString& path, const QStringList& headers, const QList<QList<Cell>>& rows);

} // namespace platform::xlsx
