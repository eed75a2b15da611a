/*
 * Formats inventory ids and counts them upwards under one prefix. first_free asks the database
 * once, number_after_prefix reads the number out of its answer, and each take() then counts on in
 * memory without asking again.
 */
#include "services/intake_numbering.h"

#include "core/output.h"
#include "db/database_manager.h"

namespace intake {

QString inventory_id(const QString& prefix, qint64 number) {
    return prefix + QString::number(number).rightJustified(4, u'0');
}

std::optional<qint64> number_after_prefix(const QString& answer, const QString& prefix) {
    if (!answer.startsWith(prefix))
        return std::nullopt;
    const QString digits = answer.mid(prefix.size());
    const bool ascii_digits =
        !digits.isEmpty() && std::ranges::all_of(digits, [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ascii_digits)
        return std::nullopt;
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    // The largest qint64 is refused because take() increments after use, which would overflow.
    if (!ok || number == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return number;
}

InventoryNumbering::InventoryNumbering(QString prefix, qint64 next_number)
    : prefix_(std::move(prefix)), next_number_(next_number) {}

InventoryNumbering InventoryNumbering::first_free(DatabaseManager& db, const QString& prefix) {
    std::optional<qint64> number;
    try {
        number = number_after_prefix(db.get_next_available_kitap_id(prefix), prefix);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
    // A thrown error and an unusable answer both leave number empty, so both start at 1.
    return InventoryNumbering(prefix, number.value_or(1));
}

QString InventoryNumbering::take() {
    return inventory_id(prefix_, next_number_++);
}

} // namespace intake
