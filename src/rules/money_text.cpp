#include "rules/money_text.h"

#include "core/py_text.h"

#include <cmath>

namespace services {

QString money_text(double tl) {
    return core::py_float_repr(std::round(tl * 100.0) / 100.0);
}

std::optional<double> read_typed_amount(const QString& text) {
    QString with_points = text;
    with_points.replace(u',', u'.');
    const std::optional<double> amount = core::py_float(with_points);
    // Infinity and not-a-number read as numbers but are no amount of money.
    if (!amount || !std::isfinite(*amount))
        return std::nullopt;
    return amount;
}

} // namespace services
