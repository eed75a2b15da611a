#pragma once

#include "platform/xlsx_reader.h"
#include "services/roster_sync_row.h"

#include <QList>
#include <QString>

namespace services {

// The students of a roster sheet, or the column it lacks.
struct RosterSheet {
    QList<RosterSyncRow> students;
    // The missing-column warning, naming the first field (okul_no, ad, soyad, sinif) without a
    // column; empty when every field has one.
    QString missing_column_message;
};

// The column labels are the row the shared header search finds (the first row, unless title
// rows stand above the labels), matched by the student aliases; every later row with a value in
// any cell (also in a column no field uses) is one student, in sheet order, with the four cells
// as read (not trimmed, case kept, empty text for an empty cell) and no guardian phone.
RosterSheet read_roster_sheet(const platform::xlsx::SheetTable& sheet);

} // namespace services
