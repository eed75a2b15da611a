#include "platform/xlsx_writer.h"

#include "core/app_error.h"

#include <xlsxwriter.h>

namespace platform::xlsx {

namespace {

bool is_number(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

void write_cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QVariant& value,
                lxw_format* format) {
    if (!value.isValid() || value.isNull())
        return;
    if (is_number(value))
        worksheet_write_number(sheet, row, col, value.toDouble(), format);
    else
        worksheet_write_string(sheet, row, col, value.toString().toUtf8().constData(), format);
}

} // namespace

void write_workbook(const QString& path, const QList<Sheet>& sheets) {
    if (sheets.isEmpty())
        throw core::AppError(QStringLiteral("Çalışma kitabında sayfa yok."));
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    if (!book)
        throw core::AppError(QStringLiteral("Dosya oluşturulamadı: ") + path);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (const Sheet& sheet : sheets) {
        lxw_worksheet* page = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        for (qsizetype col = 0; col < sheet.headers.size(); ++col)
            write_cell(page, 0, lxw_col_t(col), sheet.headers[col], bold);
        for (qsizetype r = 0; r < sheet.rows.size(); ++r)
            for (qsizetype col = 0; col < sheet.rows[r].size(); ++col)
                write_cell(page, lxw_row_t(r + 1), lxw_col_t(col), sheet.rows[r][col], nullptr);
    }
    // Closing writes the file; the writer frees the workbook whatever the outcome.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        throw core::AppError(QString::fromUtf8(lxw_strerror(result)));
}

} // namespace platform::xlsx
