/*
 * Reads the fine settings through constants that pair each key with its default. The switch and
 * the scenario are taken as text, while the two numbers are parsed and throw on a text that is
 * none.
 */
#include "rules/fine_settings.h"

#include "core/py_text.h"

namespace services::fine_settings {

namespace {

const core::Setting master_switch{QStringLiteral("ceza_master_switch"), QStringLiteral("0")};
const core::Setting scenario{QStringLiteral("ceza_senaryo"), QStringLiteral("Para")};
const core::Setting grace_days{QStringLiteral("ceza_tolerans_gun"), QStringLiteral("0")};
const core::Setting fee_per_day{QStringLiteral("ceza_gunluk_bedel"), QStringLiteral("1.0")};

} // namespace

// Any other text, "true" or "01" included, leaves the rules off.
bool switched_on(core::SettingsReader& db) {
    return master_switch.read(db).toString() == u"1";
}

QString senaryo(core::SettingsReader& db) {
    return scenario.read(db).toString();
}

qint64 tolerance_days(core::SettingsReader& db) {
    return core::py_int_or_raise(grace_days.read(db));
}

double daily_fee(core::SettingsReader& db) {
    return core::py_float_or_raise(fee_per_day.read(db));
}

} // namespace services::fine_settings
