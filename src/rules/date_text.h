#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Days written as text: the stored form and the forms users type.
namespace services {

// The stored form of a day, year-month-day ("2024-03-05").
inline const QString ISO_DATE_FORMAT = QStringLiteral("%Y-%m-%d");

// Reads a whole text by a pattern of %d (day, one or two digits), %m (month, one or two
// digits), %Y (year, four digits) and literal characters. Nothing is trimmed; the day must
// exist in the calendar. Answers nothing when the text does not match.
std::optional<QDate> read_date(QStringView text, QStringView pattern);

// The same, failing with core::ValueError in the run time's wording ("time data '…' does not
// match format '%Y-%m-%d'") where the caller reports that text.
QDate read_date_or_raise(QStringView text, QStringView pattern);

// A day in the stored form.
QString iso_date_text(const QDate& day);

// Today by the program's clock, in the stored form; stored days compare as text in date order.
QString today_iso_text();

} // namespace services
