#pragma once

#include <QString>

namespace services {

// One student of a spreadsheet roster, every value as read from the sheet.
struct RosterSyncRow {
    QString okul_no;
    QString ad;
    QString soyad;
    QString sinif;
    QString veli_telefon; // the empty text when the sheet gives none

    bool operator==(const RosterSyncRow&) const = default;
};

} // namespace services
