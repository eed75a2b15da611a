#pragma once

#include "core/settings_reader.h"

#include <QString>

// The settings of lending and renewing, read afresh at every call; a missing key is stored with
// its default.
namespace services::loan_settings {

// The loan period in days, `odunc_gun_sayisi` (default 15).
inline const core::Setting LOAN_DAYS{QStringLiteral("odunc_gun_sayisi"), 15};
// The renewals allowed per loan, `uzatma_limiti` (default "1").
inline const core::Setting RENEWAL_LIMIT{QStringLiteral("uzatma_limiti"), QStringLiteral("1")};

// The loan period; throws core::ValueError unless a whole number.
qint64 loan_days(core::SettingsReader& db);

// The renewals allowed per loan, as renewing and the student card both count them: a value of
// decimal digits only (of any script, as the stored data's number reader takes them) is that
// number, anything else 1.
qint64 renewal_limit(core::SettingsReader& db);

// The most open loans a student may hold, `gunluk_kitap_limiti` (default 2); throws
// core::ValueError unless a whole number.
qint64 active_loan_limit(core::SettingsReader& db);

} // namespace services::loan_settings
