#pragma once

#include "catalogue/public_book_services.h"
#include "core/settings_reader.h"

#include <QString>

// Where the lookup asks: the central catalogue's address and the public services' hosts. Read
// afresh at every lookup; a missing key is stored with its default.
namespace catalogue::lookup_settings {

// The central catalogue (default MasterCatalogClient::DEFAULT_API_URL).
QString master_kunye_api_url(core::SettingsReader& db);

// The hosts of Open Library, its covers and Google Books (defaults: the public services).
PublicServiceHosts public_service_hosts(core::SettingsReader& db);

} // namespace catalogue::lookup_settings
