#pragma once

#include "db/sql.h"
#include "documents/label_sheet.h"

class DatabaseManager;

// The label records of copies, as the label commands print them.
namespace catalogue_labels {

// One label per row of kitap_id and kitap_adi, in the rows' order.
QList<LabelRecord> records(const sql::Rows& rows);

// The whole catalogue's labels by id, `per_step` copies a call, read from `db` as each is asked
// for (on the thread that owns it), going on after the last id given; none once all are given.
LabelSteps in_steps(DatabaseManager& db, int per_step = 2000);

} // namespace catalogue_labels
