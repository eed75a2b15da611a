#include "rules/date_text.h"

#include "core/app_error.h"
#include "core/clock.h"

namespace services {

namespace {

bool is_ascii_digit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads between min_digits and max_digits digits at pos. Taking as many as possible is enough:
// in every pattern a number field is followed by a separator or by the end of the text.
std::optional<int> read_number(QStringView text, qsizetype& pos, int min_digits, int max_digits) {
    int value = 0;
    int digits = 0;
    while (digits < max_digits && pos < text.size() && is_ascii_digit(text[pos])) {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    if (digits < min_digits)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QDate> read_date(QStringView text, QStringView pattern) {
    int year = 0;
    int month = 0;
    int day = 0;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size()) {
            const QChar field = pattern[++i];
            const bool is_year = field == u'Y';
            const auto number = read_number(text, pos, is_year ? 4 : 1, is_year ? 4 : 2);
            if (!number)
                return std::nullopt;
            if (is_year)
                year = *number;
            else if (field == u'm')
                month = *number;
            else
                day = *number;
        } else if (pos < text.size() && text[pos] == pattern[i]) {
            ++pos;
        } else {
            return std::nullopt;
        }
    }
    const QDate date(year, month, day);
    if (pos != text.size() || !date.isValid()) // no year 0, no 31 February
        return std::nullopt;
    return date;
}

QDate read_date_or_raise(QStringView text, QStringView pattern) {
    if (const auto day = read_date(text, pattern))
        return *day;
    throw core::ValueError(
        QStringLiteral("time data '%1' does not match format '%2'").arg(text.toString(), pattern.toString()));
}

QString iso_date_text(const QDate& day) {
    return day.toString(Qt::ISODate);
}

QString today_iso_text() {
    return iso_date_text(core::clock().today());
}

} // namespace services
