#pragma once

#include "core/settings_reader.h"

#include <QString>

// The fine settings, read afresh at every call; a missing key is stored with its default.
namespace services::fine_settings {

// Whether the fine rules apply: `ceza_master_switch` (default "0") is exactly the text "1".
// The settings column has text affinity and every writer stores text, so a value read back is a
// text, a null, or bytes another program put there; for each of these QVariant::toString() and
// core::py_str give the same answer here, which is why one reading serves every caller.
bool switched_on(core::SettingsReader& db);

// The fine scenario `ceza_senaryo` as stored (default "Para").
QString senaryo(core::SettingsReader& db);

// The grace days `ceza_tolerans_gun` (default "0"); throws core::ValueError unless a whole number.
qint64 tolerance_days(core::SettingsReader& db);

// The fee per late day in TL, `ceza_gunluk_bedel` (default "1.0"); throws core::ValueError
// unless a number.
double daily_fee(core::SettingsReader& db);

} // namespace services::fine_settings
