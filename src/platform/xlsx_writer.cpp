#include "platform/xlsx_writer.h"

#include "core/app_error.h"
#include "platform/owner_only.h"

#include <QFile>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <utility>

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

// Puts the finished draft at `path` in one step: a failure leaves whatever was there before,
// and never a half-written file. Copied a piece at a time: a whole loan history's workbook is
// tens of megabytes.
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
    QByteArray piece;
    while (!(piece = source.read(1 << 20)).isEmpty())
        if (target.write(piece) < 0)
            break;
    if (source.error() != QFileDevice::NoError || target.error() != QFileDevice::NoError || !target.commit())
        throw core::AppError(QStringLiteral("Dosya kaydedilemedi: ") + path + QStringLiteral(" (") +
                             target.errorString() + u')');
}

} // namespace

WorkbookWriter::WorkbookWriter(CellMemory memory) {
    if (!scratch_.isValid())
        throw core::AppError(QStringLiteral("Geçici klasör oluşturulamadı: ") + scratch_.errorString());
    // Streamed rows go to the writer's own files as they come (its constant-memory mode), kept in
    // the private folder with the draft rather than in the system's.
    scratch_path_ = QFile::encodeName(scratch_.path());
    lxw_workbook_options options{};
    options.constant_memory = memory == CellMemory::rows_streamed ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = scratch_path_.data();
    const QString draft = scratch_.filePath(QStringLiteral("draft.xlsx"));
    book_ = workbook_new_opt(QFile::encodeName(draft).constData(), &options);
    if (!book_)
        throw core::AppError(QStringLiteral("Dosya oluşturulamadı: ") + draft);
}

WorkbookWriter::~WorkbookWriter() {
    // Closing writes the draft, which the scratch folder takes with it; closing frees the
    // workbook whatever the outcome.
    if (book_)
        workbook_close(book_);
}

void WorkbookWriter::add_sheet(const QString& name, const QStringList& headers, HeaderStyle style) {
    sheet_ = workbook_add_worksheet(book_, name.toUtf8().constData());
    if (!sheet_)
        throw core::AppError(QStringLiteral("Sayfa eklenemedi: ") + name);
    lxw_format* header = header_format(book_, style);
    for (qsizetype col = 0; col < headers.size(); ++col)
        write_cell(sheet_, 0, lxw_col_t(col), headers[col], header);
    next_row_ = 1;
}

void WorkbookWriter::add_row(const QVariantList& row) {
    for (qsizetype col = 0; col < row.size(); ++col)
        write_cell(sheet_, next_row_, lxw_col_t(col), row[col], nullptr);
    ++next_row_;
}

void WorkbookWriter::finish(const QString& path) {
    // Closing writes the draft; the writer frees the workbook whatever the outcome.
    check(workbook_close(std::exchange(book_, nullptr)));
    save_whole(scratch_.filePath(QStringLiteral("draft.xlsx")), path);
}

void write_workbook(const QString& path, const QList<Sheet>& sheets) {
    if (sheets.isEmpty())
        throw core::AppError(QStringLiteral("Çalışma kitabında sayfa yok."));
    WorkbookWriter writer(CellMemory::cells_kept);
    for (const Sheet& sheet : sheets) {
        writer.add_sheet(sheet.name, sheet.headers, sheet.header_style);
        for (const QVariantList& row : sheet.rows)
            writer.add_row(row);
    }
    writer.finish(path);
}

} // namespace platform::xlsx
