/*
 * Reads a workbook's first worksheet by opening the package, locating its parts, loading the
 * shared strings and date styles, and streaming the sheet with them as context. The context must
 * be complete before the sheet is read.
 */
#include "platform/xlsx_reader.h"

#include "platform/xlsx_package.h"
#include "platform/xlsx_parts.h"
#include "platform/xlsx_sheet.h"
#include "platform/xlsx_strings.h"
#include "platform/xlsx_styles.h"

namespace platform::xlsx {

namespace {

// Limits on the inflated parts, far above any real workbook, so a zip bomb is refused before
// it fills the memory.
constexpr qint64 max_sheet_bytes = qint64(512) << 20;
constexpr qint64 max_shared_strings_bytes = qint64(128) << 20;

QStringList shared_strings_of(const Package& package, const WorkbookParts& parts) {
    // A part that is named but absent counts as none; opening it would throw.
    if (parts.shared_strings.isEmpty() || !package.has(parts.shared_strings))
        return {};
    return read_shared_strings(*package.stream(parts.shared_strings, max_shared_strings_bytes));
}

QList<bool> date_styles_of(const Package& package, const WorkbookParts& parts) {
    if (parts.styles.isEmpty() || !package.has(parts.styles))
        return {};
    return read_date_styles(package.read(parts.styles));
}

} // namespace

SheetTable read_first_sheet(const QString& path) {
    const Package package(path);
    const WorkbookParts parts = find_workbook_parts(package);
    const SheetContext context{shared_strings_of(package, parts), date_styles_of(package, parts),
                               parts.date1904};
    // The temporary stream lasts until read_sheet returns and closes before the package it reads
    // from is discarded.
    return read_sheet(*package.stream(parts.first_sheet, max_sheet_bytes), context);
}

} // namespace platform::xlsx
