/*
 * Reads program settings as text and derives yes/no answers or an address from them; the two
 * yes/no settings treat unexpected values in opposite ways.
 */
#include "rules/program_settings.h"

#include "core/py_text.h"

namespace services::program_settings {

namespace {

const core::Setting notices_fixed{QStringLiteral("hizli_islem_bildirimi_sabit"), QStringLiteral("0")};
const core::Setting backup_folder_name{QStringLiteral("yedekleme_klasoru"), QStringLiteral("yedekler")};
const core::Setting update_host{QStringLiteral("guncelleme_sunucusu"),
                                QStringLiteral("https://guncelleme.selvor.invalid")};

} // namespace

QString google_books_api_key(core::SettingsReader& db) {
    return core::py_str(GOOGLE_BOOKS_API_KEY.read(db));
}

QString demirbas_on_eki(core::SettingsReader& db) {
    return core::py_str(DEMIRBAS_ON_EKI.read(db));
}

bool notices_stay(core::SettingsReader& db) {
    // The match is exact, so "True" or " 1" means no.
    return core::py_str(notices_fixed.read(db)) == u"1";
}

QString backup_folder(core::SettingsReader& db) {
    return core::py_str(backup_folder_name.read(db));
}

bool history_scored(core::SettingsReader& db) {
    return core::py_str(GECMIS_SENKRONIZE.read(db)).toLower() != u"false";
}

QString update_feed_url(core::SettingsReader& db) {
    QString host = core::py_str(update_host.read(db)).trimmed();
    // Blanks are trimmed first, as one at the end would hide the slash. Every trailing slash goes,
    // so a host entered with two still gets exactly one before the file name.
    while (host.endsWith(u'/'))
        host.chop(1);
    return host + QStringLiteral("/version.json");
}

} // namespace services::program_settings
