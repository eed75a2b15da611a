/*
 * Loads the reading points and badge thresholds from the settings, checks the order of the
 * thresholds and picks the badge a reader has newly earned. A threshold of 0 means the badge is
 * off, a rule that reading, checking and picking share. from_db does not call validate, so wrongly
 * ordered thresholds load without an error.
 */
#include "rules/gamification_settings.h"

#include "core/app_error.h"
#include "core/py_text.h"

#include <algorithm>

namespace services {

namespace {

qint64 read_setting(core::SettingsReader& db, const QString& key, const QString& default_text) {
    const QVariant value = db.get_ayar(key, default_text);
    // A stored NULL or empty text gives 0, not the default, and so turns a badge off.
    if (core::is_none(value) || value.toString().isEmpty())
        return 0;
    // A negative number becomes 0; a text that is no whole number throws.
    return std::max<qint64>(0, core::py_int_or_raise(value));
}

} // namespace

const std::array<GamificationSettings::Badge, 4>& GamificationSettings::badges() {
    using Settings = GamificationSettings;
    // Highest badge first: highest_new_badge returns the first that fits, so the order decides the
    // result.
    static const std::array<Badge, 4> table = {{
        {&Settings::diamond_threshold, QStringLiteral("Elmas"), QStringLiteral("💎 Elmas Okur")},
        {&Settings::gold_threshold, QStringLiteral("Altın"), QStringLiteral("🥇 Altın Okur")},
        {&Settings::silver_threshold, QStringLiteral("Gümüş"), QStringLiteral("🥈 Gümüş Okur")},
        {&Settings::bronze_threshold, QStringLiteral("Bronz"), QStringLiteral("🥉 Bronz Okur")},
    }};
    return table;
}

GamificationSettings GamificationSettings::from_db(core::SettingsReader& db) {
    // A braced list runs its initialisers in order, so a bad value stops the reads after it.
    return GamificationSettings{
        .xp_per_unique_book = read_setting(db, QStringLiteral("okuma_xp_puani"), QStringLiteral("50")),
        .bronze_threshold = read_setting(db, QStringLiteral("bronz_rozet_esigi"), QStringLiteral("3")),
        .silver_threshold = read_setting(db, QStringLiteral("gumus_rozet_esigi"), QStringLiteral("10")),
        .gold_threshold = read_setting(db, QStringLiteral("altin_rozet_esigi"), QStringLiteral("25")),
        .diamond_threshold = read_setting(db, QStringLiteral("elmas_rozet_esigi"), QStringLiteral("50")),
    };
}

void GamificationSettings::validate() const {
    qint64 previous = 0;
    for (const qint64 threshold : {bronze_threshold, silver_threshold, gold_threshold, diamond_threshold}) {
        // A badge that is off leaves previous as it was, so its neighbours are compared with each
        // other: 3, 0, 25, 50 passes, while 3, 10, 10, 50 throws.
        if (threshold <= 0)
            continue;
        if (threshold <= previous)
            throw core::ValueError(
                QStringLiteral("Rozet eşikleri küçükten büyüğe ve birbirinden farklı olmalıdır."));
        previous = threshold;
    }
}

std::optional<QString> GamificationSettings::highest_new_badge(qint64 reading_count,
                                                               const QString& current_badges) const {
    for (const Badge& badge : badges()) {
        const qint64 threshold = this->*badge.threshold;
        // With thresholds 3, 10, 25 and 50, a count of 12 and no badges yet gives silver. Once the
        // silver marker is in current_badges the loop goes on to bronze.
        if (threshold > 0 && reading_count >= threshold && !current_badges.contains(badge.marker))
            return badge.label;
    }
    return std::nullopt;
}

} // namespace services
