#pragma once

#include "db/sql.h"
#include "platform/xlsx_writer.h"

#include <QString>

// How the discipline ledger reads on screen and in its workbook. Amounts are stored as
// magnitudes; the record type tells a payment (its type names "Ödeme" or "Tahsilat") from a
// charge.
namespace discipline {

bool is_payment(const QString& islem_tipi);

// One shown cell: its text and its foreground colour (empty: the table's default).
struct Cell {
    QString text;
    QString colour;
    bool operator==(const Cell&) const = default;
};

// A ledger row as both history dialogs and the workbook show it. Student fields are empty for
// a row without them (the one-student history) or of a student that no longer exists.
struct LedgerLine {
    QString islem_tarihi;
    QString okul_no;
    QString ad_soyad;
    QString islem_tipi;
    QString aciklama;
    qint64 xp = 0;       // points deducted; 0 when none or unreadable
    double amount = 0.0; // TL; 0 when none or unreadable
    bool payment = false;
    Cell xp_cell;      // "-120 XP" or "-"
    Cell charge_cell;  // "+3.5 TL" or "-"
    Cell payment_cell; // "25.0 TL" or "-"
};

// An amount that cannot be read as a number shows its stored text in its money column and
// counts as 0, so one damaged row never hides the rest of the ledger.
LedgerLine ledger_line(const sql::Row& row);

// The all-students workbook: eight columns, one row per record in the order given, the amount
// split into charge and payment columns.
QList<platform::xlsx::Sheet> ledger_sheets(const sql::Rows& kayitlar);

} // namespace discipline
