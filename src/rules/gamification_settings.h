#pragma once

#include "core/app_error.h"
#include "core/settings_reader.h"

#include <QString>

#include <array>
#include <optional>

namespace services {

// The reading-game settings as numbers, and which badge a student earns next. An immutable
// value: build one per operation (each field may be given by name), use it, drop it.
struct GamificationSettings {
    const qint64 xp_per_unique_book = 50;
    // Reading counts that win the badges; 0 switches a badge off.
    const qint64 bronze_threshold = 3;
    const qint64 silver_threshold = 10;
    const qint64 gold_threshold = 25;
    const qint64 diamond_threshold = 50;

    // One badge: the threshold that wins it, the word that marks it as held in a student's
    // badge text, and its label.
    using Threshold = const qint64 GamificationSettings::*;
    struct Badge {
        Threshold threshold;
        QString marker;
        QString label;
    };
    // The badges from the highest down.
    static const std::array<Badge, 4>& badges();

    // Reads `okuma_xp_puani`, `bronz_rozet_esigi`, `gumus_rozet_esigi`, `altin_rozet_esigi` and
    // `elmas_rozet_esigi` in that order (missing keys are stored with their defaults). An empty
    // value counts as 0 and a negative one becomes 0; a value that is not a whole number throws
    // core::ValueError and the keys after it are not read.
    static GamificationSettings from_db(core::SettingsReader& db);

    // Throws core::ValueError unless the thresholds above 0 rise strictly from bronze to diamond.
    void validate() const;

    // The label of the highest badge that reading_count reaches and current_badges does not
    // hold yet, or nothing. One badge per call: a lower one passed over comes with a later call.
    std::optional<QString> highest_new_badge(qint64 reading_count, const QString& current_badges) const;
};

} // namespace services
