#include "services/inventory_numbers.h"

#include "core/text_rules.h"
#include "db/database_manager.h"

#include <algorithm>

namespace {

constexpr qsizetype least_digits = 4;

bool ascii_digits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::optional<InventoryNumbers> InventoryNumbers::from_proposal(const QString& prefix,
                                                                const QString& proposal) {
    if (!proposal.startsWith(prefix))
        return std::nullopt;
    const QString number = proposal.mid(prefix.size());
    if (!ascii_digits(number))
        return std::nullopt;
    // Zeros only pad the number to its least width; the last digit always stays.
    qsizetype zeros = 0;
    while (zeros < number.size() - 1 && number[zeros] == u'0')
        ++zeros;
    return InventoryNumbers(prefix, number.mid(zeros));
}

InventoryNumbers InventoryNumbers::starting_at(QString prefix, quint64 number) {
    return InventoryNumbers(std::move(prefix), QString::number(number));
}

InventoryNumbers InventoryNumbers::first_free(DatabaseManager& db, const QString& prefix) {
    // The answer is always the prefix followed by digits; a failed read has thrown before.
    return from_proposal(prefix, db.read_next_free_kitap_id(prefix)).value();
}

QString InventoryNumbers::current() const {
    return prefix_ + number_.rightJustified(least_digits, u'0');
}

void InventoryNumbers::advance() {
    number_ = core::decimal_plus_one(number_);
}

QString InventoryNumbers::take() {
    QString id = current();
    advance();
    return id;
}
