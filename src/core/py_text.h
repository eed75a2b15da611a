#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Number texts exactly as the stored data and the messages have them: the texts Python's
// str(), int() and float() give and accept. Locale-independent on purpose: the process locale
// may be Turkish (decimal comma), and these texts must not follow it.
namespace core {

// Shortest text that reads back as the same double, with at least one digit after the point,
// switching to exponent form below 1e-4 and from 1e16 on: "1.0", "12.5",
// "0.30000000000000004", "1e+16", "1e-05", "inf", "nan".
QString py_float_repr(double value);

// "%.Nf" of a float: correctly rounded from the exact binary value, so an exact tie such as
// 0.125 goes to the even digit ("0.12"); QString::number rounds such ties up, so money and
// sizes shown to two decimals must use this.
QString py_format_fixed(double value, int decimals);

// Text of a value as it is stored in a text column: a text unchanged, a whole number as its
// digits, a float by py_float_repr, true/false as "True"/"False", none (null) as "None".
QString py_str(const QVariant& value);

// A whole number from text: blanks around it (Unicode white space except the information
// separators U+001C..U+001F) and one sign allowed, single underscores between digits allowed,
// any Unicode decimal digit; "2.5", "", "--1" and numbers beyond 64 bits refused.
std::optional<qint64> py_int(const QString& text);

// A float from text: blanks as py_int takes them, one sign, "." as the only decimal mark, an
// exponent, "inf"/"infinity"/"nan" in any letter case; magnitudes past the double range give
// inf or 0.0 as Python does; "1,5", "", "--1" and "1e5." refused.
std::optional<double> py_float(const QString& text);

// int(value) of any stored value: whole numbers unchanged, floats cut toward zero, true/false
// as 1/0, texts read by py_int; none, non-finite floats and unreadable texts refused.
std::optional<qint64> py_int_value(const QVariant& value);

// float(value) of any stored value: numbers as they are, texts read by py_float; none refused.
std::optional<double> py_float_value(const QVariant& value);

// The same conversions for callers whose failure lines carry the run time's own message:
// they throw core::ValueError with Python's wording ("invalid literal for int() with base 10:
// 'abc'", "could not convert string to float: '1,5'", the text quoted as repr() quotes it).
qint64 py_int_or_raise(const QVariant& value);
double py_float_or_raise(const QVariant& value);

// Whether the value is null (Python's None): an invalid or null QVariant.
inline bool is_none(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

} // namespace core
