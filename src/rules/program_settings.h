#pragma once

#include "core/settings_reader.h"

#include <QString>

// The settings of the program around the desk rules: the book look-up key, the inventory prefix,
// how long notices stay, the backup folder and the one-time scoring of the loan history. Read
// afresh at every call; a missing key is stored with its default. Texts are read as Python's
// str() of the stored value.
namespace services::program_settings {

inline const core::Setting GOOGLE_BOOKS_API_KEY{QStringLiteral("google_books_api_key"), QStringLiteral("")};
inline const core::Setting DEMIRBAS_ON_EKI{QStringLiteral("demirbas_on_eki"), QStringLiteral("SLV")};
// Set to "True" once the loan history has been scored for the reading game.
inline const core::Setting GECMIS_SENKRONIZE{QStringLiteral("gecmis_senkronize"), QStringLiteral("False")};

// The key of the online book look-up (default empty).
QString google_books_api_key(core::SettingsReader& db);

// The prefix of generated inventory ids (default "SLV").
QString demirbas_on_eki(core::SettingsReader& db);

// Whether quick notices stay in the status bar until replaced: `hizli_islem_bildirimi_sabit`
// (default "0") is exactly "1".
bool notices_stay(core::SettingsReader& db);

// The backup folder, relative to the data folder: `yedekleme_klasoru` (default "yedekler").
QString backup_folder(core::SettingsReader& db);

// Whether the loan history was scored already: anything but "false" in any letter case.
bool history_scored(core::SettingsReader& db);

// The address of the version feed: the update host `guncelleme_sunucusu` (default the maker's
// update host) followed by "/version.json".
QString update_feed_url(core::SettingsReader& db);

} // namespace services::program_settings
