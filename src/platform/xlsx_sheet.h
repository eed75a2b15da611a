#pragma once

#include "platform/xlsx_reader.h"

namespace platform::xlsx {

class EntryStream;

// What the cells of a sheet refer to outside the sheet itself.
struct SheetContext {
    QStringList shared_strings;
    QList<bool> date_styles; // per cell style index
    bool date1904 = false;
};

// Streams a worksheet's XML into its table, as read_first_sheet describes it.
SheetTable read_sheet(EntryStream& stream, const SheetContext& context);

} // namespace platform::xlsx
