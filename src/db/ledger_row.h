#pragma once

#include "db/sql.h"

#include <QVariant>

// One row of the discipline ledger, written without a commit of its own so that a fine and its
// row can be stored in one write.
namespace db_detail {

// Appends the row stamped now; the amount must read as a number (core::ValueError otherwise),
// and database errors are thrown.
void append_ledger_row(sql::Connection& conn, qint64 ogrenci_id, const QVariant& islem_tipi,
                       const QVariant& aciklama, const QVariant& xp_degeri, const QVariant& tl_degeri);

} // namespace db_detail
