#pragma once

#include "core/py_text.h"
#include "db/database_manager.h"

// The reading-game season: setting `oyunlastirma_sezonu` holds its number as decimal text.
namespace db_detail {

inline const QString season_key = QStringLiteral("oyunlastirma_sezonu");

// The season a stored value names: an empty one (or none) is the first season; a text that is
// no whole number throws core::ValueError.
inline qint64 season_number(const QVariant& stored) {
    if (core::is_none(stored) || stored.toString().isEmpty())
        return 1;
    return core::py_int_or_raise(stored);
}

// The current season; a missing key is stored as "1" (and committed) on reading, so call it
// before a write begins.
inline qint64 current_season(DatabaseManager& db) {
    return season_number(db.get_ayar(season_key, QStringLiteral("1")));
}

} // namespace db_detail
