#pragma once

#include "db/sql.h"

#include <QString>
#include <QVariant>

#include <optional>

class DatabaseManager;

// What the loan rules read of copy, loan and fine rows, read the same way by every operation.
namespace services {

// The copy's state from its row; "Bilinmiyor" when the row holds no state column.
QString copy_state(const sql::Row& kitap);

// An open loan of a copy: its borrower and its due date as stored.
struct OpenLoan {
    qint64 ogrenci_id = 0;
    QVariant son_teslim_tarihi;
};

// The copy's first open loan (lowest loan id, should it have several). Database errors reach
// the caller.
std::optional<OpenLoan> find_open_loan(DatabaseManager& db, const QString& kitap_id);

// The fixed debt of a student's fine row in TL: empty counts as 0.0; a value that is no number
// throws core::ValueError.
double stored_debt(const sql::Row& ceza_bilgisi);

} // namespace services
