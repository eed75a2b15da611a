#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Spreadsheet files (xlsx) as the exports write them: named sheets in order, one header row
// each, then one row per record.
namespace platform::xlsx {

// How a sheet's header row looks: bold, or bold with a thin border all round, centred and
// aligned to the top.
enum class HeaderStyle { bold, bold_bordered };

// One sheet: a cell holding a number is a numeric cell, a null an empty cell, anything else a
// text cell (a text beginning with "=", "+", "-" or "@" stays text, never a formula).
struct Sheet {
    QString name;
    QStringList headers;
    QList<QVariantList> rows;
    HeaderStyle header_style = HeaderStyle::bold;
};

// Writes the workbook at `path`, replacing a file there; throws core::AppError with the
// writer's reason when it cannot. The file is readable by its owner only. The workbook is
// finished aside and put in place in one step, so a failure leaves no new file and the old one
// as it was. A workbook without sheets is refused before anything is written.
void write_workbook(const QString& path, const QList<Sheet>& sheets);

} // namespace platform::xlsx
