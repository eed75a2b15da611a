/*
 * Both functions pass on the number the core parser finds and turn its empty answer into an
 * InvalidValue whose message quotes the value, so the refused text can be recognised.
 */
#include "services/number_conversion.h"

#include "core/py_text.h"
#include "services/invalid_value.h"

namespace services {

qint64 whole_number(const QVariant& value) {
    if (const auto number = core::py_int_value(value))
        return *number;
    throw InvalidValue(QStringLiteral("Geçersiz tam sayı: '") + core::py_str(value) + u'\'');
}

double decimal_number(const QVariant& value) {
    if (const auto number = core::py_float_value(value))
        return *number;
    throw InvalidValue(QStringLiteral("Geçersiz ondalık sayı: '") + core::py_str(value) + u'\'');
}

} // namespace services
