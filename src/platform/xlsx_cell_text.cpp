/*
 * Turns a cell's stored string into text. Plain numbers and serial dates share one strict parser,
 * and a serial outside the date range falls back to the plain number text. ISO dates go through
 * Qt's parsers instead. Input that cannot be parsed comes back as it was stored.
 */
#include "platform/xlsx_cell_text.h"

#include "core/py_text.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace platform::xlsx {

namespace {

constexpr qint64 seconds_per_day = 86400;
// The first day past 9999-12-31 in the 1900 count; later serials are no dates.
constexpr double past_last_day = 2958466;

// The whole string must be consumed, so "12,5" and "12 " give nothing, as does a value too large
// for a double. The parsing ignores the locale.
std::optional<double> parse_number(const QString& stored) {
    const QByteArray bytes = stored.toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (error != std::errc() || end != bytes.constData() + bytes.size() || bytes.isEmpty())
        return std::nullopt;
    return value;
}

// The exact digits of a whole double, as Python's int() of it prints.
QString whole_digits(double value) {
    if (value == 0)
        return QStringLiteral("0"); // also -0.0
    // The largest double has 309 digits, so a sign and the terminator fit as well.
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return QString::fromLatin1(buffer, length);
}

QString date_time_text(const QDate& date, const QTime& time) {
    const QString day = date.toString(Qt::ISODate);
    return time == QTime(0, 0) ? day : day + u' ' + time.toString(Qt::ISODate);
}

} // namespace

QString number_text(const QString& stored) {
    const std::optional<double> value = parse_number(stored);
    if (!value)
        return stored;
    // The parser accepts "inf" and "nan", which have no digits to print as a whole number.
    if (std::isfinite(*value) && *value == std::floor(*value))
        return whole_digits(*value);
    return core::py_float_repr(*value);
}

QString serial_date_text(const QString& stored, bool date1904) {
    const std::optional<double> serial = parse_number(stored);
    // Written as a negated range so that NaN, which fails both comparisons, also falls back.
    if (!serial || !(*serial >= 0 && *serial < past_last_day))
        return number_text(stored);
    // Rounding to seconds comes before the split, so a fraction just under midnight carries into
    // the next day. 45352.4375 gives day 45352 and 37800 seconds, 2024-03-01 10:30:00.
    const qint64 total = std::llround(*serial * seconds_per_day);
    qint64 days = total / seconds_per_day;
    const QTime time = QTime(0, 0).addSecs(int(total % seconds_per_day));
    if (days == 0 && *serial < 1)
        return time.toString(Qt::ISODate);
    // Excel's 1900 count holds a 29 February 1900 that never was: its days 1 to 59 are one
    // later than a count from 1899-12-30 gives.
    if (!date1904 && days < 60)
        ++days;
    // In the 1900 count serial 1 was raised to 2 and gives 1900-01-01; 59 and 60 both give
    // 1900-02-28, and 61 gives 1900-03-01.
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return date_time_text(epoch.addDays(days), time);
}

QString iso_date_text(const QString& stored) {
    const QDateTime moment = QDateTime::fromString(stored, Qt::ISODate);
    if (moment.isValid())
        return date_time_text(moment.date(), moment.time());
    const QDate day = QDate::fromString(stored, Qt::ISODate);
    if (day.isValid())
        return date_time_text(day, QTime(0, 0));
    const QTime time = QTime::fromString(stored, Qt::ISODate);
    return time.isValid() ? time.toString(Qt::ISODate) : stored;
}

} // namespace platform::xlsx
