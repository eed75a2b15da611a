#pragma once

#include <QString>

namespace platform::xlsx {

class Package;

// Where the parts a reader of the first sheet needs live in the package, found through the
// relationships rather than assumed: writers name and order sheet files as they like.
struct WorkbookParts {
    QString first_sheet;    // the first worksheet in the workbook's own order (chart sheets skipped)
    QString shared_strings; // empty when the workbook has none
    QString styles;         // empty when the workbook has none
    bool date1904 = false;  // dates count from 1904-01-01 (old Mac workbooks)
};

// Throws the unreadable-workbook message when the package holds no workbook or no worksheet.
WorkbookParts find_workbook_parts(const Package& package);

} // namespace platform::xlsx
