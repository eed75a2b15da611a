#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reading the workbooks the spreadsheet imports take: the first worksheet as texts.
namespace platform::xlsx {

// The first worksheet of a workbook as rows of cell texts, in sheet order, from the sheet's
// first row (empty rows in between and above are kept, so row 0 is the sheet's row 1) to its
// last row holding a value. Every row has as many cells as the widest row (missing cells are
// empty texts); `present[r][c]` tells a cell with a value from a missing one where callers
// need it (the book import drops rows whose cells are all missing).
//
// Cell texts: a text as written (spaces and letter case kept; rich-text runs joined); a whole
// number as its digits with no decimal point or exponent (an ISBN typed as a number reads
// "9789750718533"); any other number in its shortest round-trip form ("12.5"); a number with a
// date format as "yyyy-MM-dd" ("yyyy-MM-dd HH:mm:ss" with a time of day, "HH:mm:ss" for a time
// alone); a boolean as "True" or "False"; a formula as the value saved with it (formulas are
// never evaluated). An empty text, an error value (#N/A) and a formula without a saved value
// are missing. A merged range holds its value in its top-left cell only.
//
// Throws std::runtime_error (core::AppError) with a Turkish message a librarian can read
// ("Excel dosyası okunamadı: ...") for a file that is not a readable workbook: a damaged or
// truncated file, one without a worksheet, a password-protected workbook or an old .xls file,
// or one whose content is absurdly large.
struct SheetTable {
    QList<QStringList> rows;
    QList<QList<bool>> present;
};

SheetTable read_first_sheet(const QString& path);

} // namespace platform::xlsx
