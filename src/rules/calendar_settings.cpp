/*
 * Answers the calendar's two questions from the settings store, each through a constant that pairs
 * the key with the default its read falls back on.
 */
#include "rules/calendar_settings.h"

namespace services::calendar_settings {

namespace {

const core::Setting weekends_included{QStringLiteral("ceza_haftasonu_dahil"), QStringLiteral("0")};
const core::Setting holidays{QStringLiteral("ceza_tatiller"), QStringLiteral("")};

} // namespace

bool weekends_open(core::SettingsReader& db) {
    return weekends_included.read(db).toString() == u"1";
}

QString holiday_text(core::SettingsReader& db) {
    return holidays.read(db).toString();
}

} // namespace services::calendar_settings
