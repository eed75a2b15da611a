#include "core/py_text.h"

#include "core/app_error.h"
#include "core/text_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace core {

QString py_float_repr(double value) {
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");

    // Shortest round-trip digits in scientific form, e.g. "-1.2345e-07".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);

    const bool negative = sci.front() == '-';
    if (negative)
        sci.erase(0, 1);
    const auto e_pos = sci.find('e');
    std::string digits = sci.substr(0, e_pos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(sci.substr(e_pos + 1));
    const int decpt = exponent + 1; // position of the decimal point after the first digit

    std::string out;
    if (decpt <= -4 || decpt > 16) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        const int shown = decpt - 1;
        std::string exp_digits = std::to_string(std::abs(shown));
        if (exp_digits.size() < 2)
            exp_digits.insert(0, 1, '0');
        out += std::string("e") + (shown < 0 ? '-' : '+') + exp_digits;
    } else if (decpt <= 0) {
        out = "0." + std::string(size_t(-decpt), '0') + digits;
    } else if (size_t(decpt) >= digits.size()) {
        out = digits + std::string(size_t(decpt) - digits.size(), '0') + ".0";
    } else {
        out = digits.substr(0, size_t(decpt)) + '.' + digits.substr(size_t(decpt));
    }
    return QString::fromLatin1((negative ? "-" : "") + out);
}

QString py_format_fixed(double value, int decimals) {
    if (!std::isfinite(value))
        return py_float_repr(value);
    char buffer[400];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, res.ptr - buffer);
}

QString py_str(const QVariant& value) {
    if (is_none(value))
        return QStringLiteral("None");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return py_float_repr(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    default:
        return value.toString();
    }
}

namespace {

// The blanks int() and float() drop around a number: Unicode white space, except the
// information separators U+001C..U+001F, which str.strip() drops but the number readers refuse.
bool is_number_blank(char32_t cp) {
    return is_py_space(cp) && !(cp >= 0x1C && cp <= 0x1F);
}

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Python reads numbers after turning every Unicode decimal digit into its ASCII digit and
// dropping the blanks at either end; underscores may stand singly between digits.
std::optional<std::string> ascii_number_text(const QString& text) {
    const QList<uint> code_points = text.toUcs4();
    auto begin = code_points.cbegin();
    auto end = code_points.cend();
    while (begin != end && is_number_blank(*begin))
        ++begin;
    while (end != begin && is_number_blank(*(end - 1)))
        --end;
    std::string out;
    out.reserve(size_t(end - begin));
    char previous = 0;
    for (auto it = begin; it != end; ++it) {
        const char32_t cp = *it;
        char c;
        if (cp < 0x80) {
            c = char(cp);
        } else if (is_py_decimal(cp)) {
            c = char('0' + QChar::digitValue(cp));
        } else {
            return std::nullopt;
        }
        if (c == '_' && !is_ascii_digit(previous))
            return std::nullopt;
        if (previous == '_' && !is_ascii_digit(c))
            return std::nullopt;
        previous = c;
        if (c != '_')
            out += c;
    }
    if (previous == '_')
        return std::nullopt;
    return out;
}

// The text without its one leading sign; whether that sign was a minus.
bool take_sign(std::string& s) {
    if (s.empty() || (s.front() != '+' && s.front() != '-'))
        return false;
    const bool negative = s.front() == '-';
    s.erase(0, 1);
    return negative;
}

// Digits with at most one point among or around them, then optionally an exponent (e or E, a
// sign, digits): the only decimal form float() reads after the sign.
bool is_decimal_literal(std::string_view s) {
    size_t i = 0;
    const auto skip_digits = [&] {
        const size_t from = i;
        while (i < s.size() && is_ascii_digit(s[i]))
            ++i;
        return i - from;
    };
    size_t mantissa_digits = skip_digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa_digits += skip_digits();
    }
    if (mantissa_digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (skip_digits() == 0)
            return false;
    }
    return i == s.size();
}

// The value of an exponent's text (a sign, then digits), held within a bound past which no
// answer below changes: the exponent may have any number of digits.
qint64 bounded_exponent(std::string_view text) {
    constexpr qint64 bound = 1'000'000'000'000;
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    qint64 value = 0;
    for (char c : text)
        value = std::min(bound, value * 10 + (c - '0'));
    return negative ? -value : value;
}

// For a decimal literal past the range of a double: whether it lies past the large end (float()
// gives inf) rather than the small end (0.0). That is whether its value is at least 1: the place
// of its first significant digit, moved by the exponent, is the units or above.
bool beyond_largest(std::string_view literal) {
    const size_t e = std::min(literal.find_first_of("eE"), literal.size());
    const std::string_view mantissa = literal.substr(0, e);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return false;
    const qint64 place = first < point ? qint64(point - first) - 1 : -qint64(first - point);
    const qint64 exponent = e < literal.size() ? bounded_exponent(literal.substr(e + 1)) : 0;
    return place + exponent >= 0;
}

} // namespace

std::optional<qint64> py_int(const QString& text) {
    auto ascii = ascii_number_text(text);
    if (!ascii)
        return std::nullopt;
    std::string s = *ascii;
    const bool negative = take_sign(s);
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    if (negative)
        s.insert(0, 1, '-');
    qint64 v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<double> py_float(const QString& text) {
    auto ascii = ascii_number_text(text);
    if (!ascii)
        return std::nullopt;
    std::string s = *ascii;
    const bool negative = take_sign(s);
    std::string lower;
    for (char c : s)
        lower += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    double v = 0;
    if (lower == "inf" || lower == "infinity") {
        v = INFINITY;
    } else if (lower == "nan") {
        v = NAN;
    } else {
        // Checked first: from_chars alone would also take a second sign, "inf" spellings and
        // hex forms, which Python refuses here.
        if (!is_decimal_literal(s))
            return std::nullopt;
        const auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
        if (res.ec == std::errc::result_out_of_range)
            v = beyond_largest(s) ? INFINITY : 0.0; // Python's answers past the double range
        else if (res.ec != std::errc() || res.ptr != s.data() + s.size())
            return std::nullopt;
    }
    return negative ? -v : v;
}

std::optional<qint64> py_int_value(const QVariant& value) {
    if (is_none(value))
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    case QMetaType::QString:
        return py_int(value.toString());
    default:
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
}

std::optional<double> py_float_value(const QVariant& value) {
    if (is_none(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return py_float(value.toString());
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

namespace {

// Python's str.isprintable() for one character: everything but control, format, surrogate,
// private-use and unassigned characters and the separators (the ASCII space excepted).
bool is_py_printable(char32_t cp) {
    switch (QChar::category(cp)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
        return cp == u' ';
    default:
        return true;
    }
}

QString hex_escape(char letter, char32_t cp, int width) {
    return u'\\' + QChar(QLatin1Char(letter)) + QString::number(cp, 16).rightJustified(width, u'0');
}

// One character inside a quoted text as repr() writes it.
QString repr_character(char32_t cp, char16_t quote) {
    if (cp == quote || cp == u'\\')
        return u'\\' + QChar(cp);
    if (cp == u'\t')
        return QStringLiteral("\\t");
    if (cp == u'\n')
        return QStringLiteral("\\n");
    if (cp == u'\r')
        return QStringLiteral("\\r");
    if (cp < 0x20 || cp == 0x7f)
        return hex_escape('x', cp, 2);
    if (cp < 0x7f || is_py_printable(cp))
        return QString::fromUcs4(&cp, 1);
    if (cp <= 0xff)
        return hex_escape('x', cp, 2);
    if (cp <= 0xffff)
        return hex_escape('u', cp, 4);
    return hex_escape('U', cp, 8);
}

// A text as Python's repr() quotes it: in single quotes, or in double quotes when it holds a
// single quote and no double quote; the quote, backslashes and what does not print escaped.
QString py_repr_text(const QString& text) {
    const char16_t quote = text.contains(u'\'') && !text.contains(u'"') ? u'"' : u'\'';
    QString out(quote);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out += repr_character(cp, quote);
    }
    return out + quote;
}

// The first count code points of the text (int()'s message cuts the quoted text at 200).
QString first_code_points(const QString& text, qsizetype count) {
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken)
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

} // namespace

qint64 py_int_or_raise(const QVariant& value) {
    if (const auto v = py_int_value(value))
        return *v;
    if (is_none(value))
        throw ValueError(QStringLiteral(
            "int() argument must be a string, a bytes-like object or a real number, not 'NoneType'"));
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        const QString shown = std::isnan(d)   ? QStringLiteral("NaN")
                              : std::isinf(d) ? QStringLiteral("infinity")
                                              : py_float_repr(d);
        throw ValueError(QStringLiteral("cannot convert float %1 to integer").arg(shown));
    }
    throw ValueError(QStringLiteral("invalid literal for int() with base 10: ") +
                     first_code_points(py_repr_text(value.toString()), 200));
}

double py_float_or_raise(const QVariant& value) {
    if (const auto v = py_float_value(value))
        return *v;
    if (is_none(value))
        throw ValueError(
            QStringLiteral("float() argument must be a string or a real number, not 'NoneType'"));
    throw ValueError(QStringLiteral("could not convert string to float: ") + py_repr_text(value.toString()));
}

} // namespace core
