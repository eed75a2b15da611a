#pragma once

#include <QVariant>

// Numbers read from stored setting values, failing with InvalidValue instead of answering a
// quiet zero: a word where a number belongs must stop the rule that reads it.
namespace services {

// A whole number: whole numbers unchanged, decimals cut toward zero, texts with blanks around
// the digits and a sign allowed; "2.5", "" and words refused.
qint64 whole_number(const QVariant& value);

// A decimal number with "." as the only decimal mark; "1,5", "" and words refused.
double decimal_number(const QVariant& value);

} // namespace services
