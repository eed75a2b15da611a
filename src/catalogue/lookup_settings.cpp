/*
 * Reads the lookup's addresses from the settings, passing each key through read_text together with
 * its default, so that callers receive plain text.
 */
#include "catalogue/lookup_settings.h"

#include "catalogue/master_catalog_client.h"
#include "core/py_text.h"

namespace catalogue::lookup_settings {

namespace {

QString read_text(core::SettingsReader& db, const QString& key, const QString& default_value) {
    return core::py_str(core::Setting{key, default_value}.read(db));
}

} // namespace

QString master_kunye_api_url(core::SettingsReader& db) {
    return read_text(db, QStringLiteral("master_kunye_api_url"), MasterCatalogClient::DEFAULT_API_URL);
}

PublicServiceHosts public_service_hosts(core::SettingsReader& db) {
    // A default-constructed PublicServiceHosts supplies the fallback for each host.
    const PublicServiceHosts defaults;
    // The values are matched by position, so their order must follow that of the
    // PublicServiceHosts members.
    return PublicServiceHosts{
        read_text(db, QStringLiteral("open_library_host"), defaults.open_library),
        read_text(db, QStringLiteral("open_library_covers_host"), defaults.open_library_covers),
        read_text(db, QStringLiteral("google_books_host"), defaults.google_books),
    };
}

} // namespace catalogue::lookup_settings
