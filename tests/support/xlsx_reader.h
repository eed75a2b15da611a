#pragma once

// Reads back what a workbook holds, independently of the writer: the sheets in order, each
// cell as its kind and text, so tests can tell numbers from texts.
#include <QList>
#include <QString>
#include <QStringList>

namespace test {

struct SheetCells {
    QString name;
    // One list per row (rows and cells in order); a cell reads "n:<number>" or "s:<text>", an
    // empty cell "".
    QList<QStringList> rows;
};

// The workbook's sheets; throws std::runtime_error when the file is no readable workbook.
QList<SheetCells> read_xlsx(const QString& path);

} // namespace test
