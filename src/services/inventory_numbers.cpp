#include "services/inventory_numbers.h"

#include "core/text_rules.h"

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

QString InventoryNumbers::current() const {
    return prefix_ + number_.rightJustified(least_digits, u'0');
}

void InventoryNumbers::advance() {
    number_ = core::decimal_plus_one(number_);
}
