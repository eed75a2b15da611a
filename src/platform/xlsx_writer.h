#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

struct lxw_workbook;
struct lxw_worksheet;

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

// Where a workbook's cells wait until it is finished: `rows_streamed` writes each row to the
// draft's own files as it comes (texts inline in the sheet), so a sheet of a million rows holds
// one row in memory; `cells_kept` keeps every cell until the end and stores each distinct text
// once, for sheets that are in memory anyway.
enum class CellMemory { rows_streamed, cells_kept };

// A workbook written row by row into a draft in a private folder. Sheets come one after another,
// each with its header row first; cells are as in Sheet. finish() puts the workbook at its
// destination whole; a writer dropped unfinished, or one whose writing fails, leaves nothing
// there. Any one thread may use it; not two at once.
class WorkbookWriter {
public:
    explicit WorkbookWriter(CellMemory memory = CellMemory::rows_streamed);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Starts the next sheet with its header row; throws core::AppError when the name is one a
    // workbook cannot hold.
    void add_sheet(const QString& name, const QStringList& headers, HeaderStyle style);
    // The next row of the current sheet; throws core::AppError with the writer's reason (a
    // sheet has room for 1,048,576 rows).
    void add_row(const QVariantList& row);
    // Writes the workbook at `path`, replacing a file there, as write_workbook does.
    void finish(const QString& path);

private:
    QTemporaryDir scratch_;
    QByteArray scratch_path_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    unsigned next_row_ = 0;
};

// Writes the workbook at `path`, replacing a file there; throws core::AppError with the
// writer's reason when it cannot. The file is readable by its owner only. The workbook is
// finished aside and put in place in one step, so a failure leaves no new file and the old one
// as it was. A workbook without sheets is refused before anything is written.
void write_workbook(const QString& path, const QList<Sheet>& sheets);

} // namespace platform::xlsx
