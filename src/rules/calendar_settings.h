#pragma once

#include "core/settings_reader.h"

#include <QString>

// The settings of the library calendar that fines and due dates count on, read afresh at every
// call; a missing key is stored with its default.
namespace services::calendar_settings {

// Whether Saturdays and Sundays count as open days: `ceza_haftasonu_dahil` (default "0") is
// exactly the text "1".
bool weekends_open(core::SettingsReader& db);

// The closed-days text `ceza_tatiller` as stored (default ""); LibraryCalendarPolicy reads it.
QString holiday_text(core::SettingsReader& db);

} // namespace services::calendar_settings
