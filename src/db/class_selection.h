#pragma once

#include "core/text_rules.h"
#include "db/sql.h"

// Picking the students of one class. The register holds a class as it was typed or imported
// ("9/A", "9-A", "9 a", "ALİ" or "ALI" in a programme name), and the engine's UPPER folds ASCII
// letters only, so the rows are read and compared here by the class key; a school has a few
// thousand students.
namespace db_detail {

// The rows whose column "sinif" names the class `sinif`: the same class key ("9/A", "9-A" and
// "9 A" are one class; letter case, blanks at the ends and the dots of I, İ, i and ı do not
// count). A NULL class names no class.
inline sql::Rows rows_of_class(const sql::Rows& rows, const QString& sinif) {
    const QString key = core::class_match_key(sinif);
    sql::Rows picked;
    for (const sql::Row& row : rows) {
        const QVariant& stored = row[u"sinif"];
        if (!stored.isNull() && core::class_match_key(stored.toString()) == key)
            picked << row;
    }
    return picked;
}

} // namespace db_detail
