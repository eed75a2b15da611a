#pragma once

#include <QString>
#include <QVariant>

// A student as the spreadsheet roster sync reads the register: every record, whatever its state,
// and whether the roster must leave him as he is.
struct RosterSheetStudent {
    qint64 ogrenci_id = 0;
    QString okul_no;
    QString okul_birimi;
    QString ad;
    QString soyad;
    QString sinif;         // empty for a NULL class
    QVariant veli_telefon; // NULL when none was ever stored
    QString durum;         // "Aktif" for an empty stored state
    bool korunan = false;  // holds a copy or owes a fine

    bool operator==(const RosterSheetStudent&) const = default;
};
