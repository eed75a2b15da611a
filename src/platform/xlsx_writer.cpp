#include "platform/xlsx_writer.h"

#include <QFile>

#include <stdexcept>
#include <xlsxwriter.h>

namespace platform::xlsx {

namespace {

void check(lxw_error error) {
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(error));
}

void write_cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const Cell& cell, lxw_format* format) {
    if (const auto* text = std::get_if<QString>(&cell))
        check(worksheet_write_string(sheet, row, column, text->toUtf8().constData(), format));
    else if (const auto* number = std::get_if<double>(&cell))
        check(worksheet_write_number(sheet, row, column, *number, format));
}

} // namespace

void write_sheet(const QString& path, const QStringList& headers, const QList<QList<Cell>>& rows) {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        throw std::runtime_error("the workbook could not be created");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_border(header, LXW_BORDER_THIN);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_TOP);
    try {
        for (int column = 0; column < headers.size(); ++column)
            write_cell(sheet, 0, static_cast<lxw_col_t>(column), headers[column], header);
        for (int row = 0; row < rows.size(); ++row)
            for (int column = 0; column < rows[row].size(); ++column)
                write_cell(sheet, static_cast<lxw_row_t>(row + 1), static_cast<lxw_col_t>(column),
                           rows[row][column], nullptr);
    } catch (...) {
        workbook_close(workbook);
        throw;
    }
    check(workbook_close(workbook));
}

} // namespace platform::xlsx
