#pragma once

#include "db/sql.h"
#include "documents/label_sheet.h"

#include <memory>

class DatabaseManager;

// The label records of copies, as the label commands print them.
namespace catalogue_labels {

// One label per row of kitap_id and kitap_adi, in the rows' order.
QList<LabelRecord> records(const sql::Rows& rows);

// The whole catalogue's labels by id, `per_step` copies a call, read from `db` as each is asked
// for (on the thread that owns it), going on after the last id given; none once all are given.
LabelSteps in_steps(DatabaseManager& db, int per_step = 2000);

// The labels of the copies registered on `days` (a null day: the copies without one), day after
// day in the order given and by id within a day, `per_step` copies a call at most, read as each is
// asked for; none once all are given. `given` counts the labels handed out.
LabelSteps of_days_in_steps(DatabaseManager& db, QList<QVariant> days, std::shared_ptr<qsizetype> given,
                            int per_step = 2000);

} // namespace catalogue_labels
