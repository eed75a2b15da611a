#include "platform/xlsx_writer.h"

#include "core/app_error.h"
#include "platform/owner_only.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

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

void check(lxw_error error) {
    if (error != LXW_NO_ERROR)
        throw core::AppError(QString::fromUtf8(lxw_strerror(error)));
}

void write_cell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QVariant& value,
                lxw_format* format) {
    if (!value.isValid() || value.isNull())
        return;
    if (is_number(value))
        check(worksheet_write_number(sheet, row, col, value.toDouble(), format));
    else
        check(worksheet_write_string(sheet, row, col, value.toString().toUtf8().constData(), format));
}

lxw_format* header_format(lxw_workbook* book, HeaderStyle style) {
    lxw_format* format = workbook_add_format(book);
    format_set_bold(format);
    if (style == HeaderStyle::bold_bordered) {
        format_set_border(format, LXW_BORDER_THIN);
        format_set_align(format, LXW_ALIGN_CENTER);
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
    }
    return format;
}

void write_sheet(lxw_workbook* book, const Sheet& sheet) {
    lxw_worksheet* page = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
    if (!page)
        throw core::AppError(QStringLiteral("Sayfa eklenemedi: ") + sheet.name);
    lxw_format* header = header_format(book, sheet.header_style);
    for (qsizetype col = 0; col < sheet.headers.size(); ++col)
        write_cell(page, 0, lxw_col_t(col), sheet.headers[col], header);
    for (qsizetype r = 0; r < sheet.rows.size(); ++r)
        for (qsizetype col = 0; col < sheet.rows[r].size(); ++col)
            write_cell(page, lxw_row_t(r + 1), lxw_col_t(col), sheet.rows[r][col], nullptr);
}

// Writes the whole workbook at `draft`.
void write_draft(const QString& draft, const QList<Sheet>& sheets) {
    lxw_workbook* book = workbook_new(QFile::encodeName(draft).constData());
    if (!book)
        throw core::AppError(QStringLiteral("Dosya oluşturulamadı: ") + draft);
    try {
        for (const Sheet& sheet : sheets)
            write_sheet(book, sheet);
    } catch (...) {
        workbook_close(book); // frees the workbook; the draft is dropped anyway
        throw;
    }
    // Closing writes the file; the writer frees the workbook whatever the outcome.
    check(workbook_close(book));
}

// Puts the finished draft at `path` in one step: a failure leaves whatever was there before,
// and never a half-written file.
void save_whole(const QString& draft, const QString& path) {
    QFile source(draft);
    if (!source.open(QIODevice::ReadOnly))
        throw core::AppError(QStringLiteral("Dosya okunamadı: ") + source.errorString());
    QSaveFile target(path);
    // Exports hold pupils' names, classes, loans and fines: their owner alone reads them, like
    // the database they come from.
    if (!target.open(QIODevice::WriteOnly) || !target.setPermissions(owner_only))
        throw core::AppError(QStringLiteral("Dosya oluşturulamadı: ") + path + QStringLiteral(" (") +
                             target.errorString() + u')');
    if (target.write(source.readAll()) < 0 || !target.commit())
        throw core::AppError(QStringLiteral("Dosya kaydedilemedi: ") + path + QStringLiteral(" (") +
                             target.errorString() + u')');
}

} // namespace

void write_workbook(const QString& path, const QList<Sheet>& sheets) {
    if (sheets.isEmpty())
        throw core::AppError(QStringLiteral("Çalışma kitabında sayfa yok."));
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw core::AppError(QStringLiteral("Geçici klasör oluşturulamadı: ") + scratch.errorString());
    const QString draft = scratch.filePath(QStringLiteral("draft.xlsx"));
    write_draft(draft, sheets);
    save_whole(draft, path);
}

} // namespace platform::xlsx
