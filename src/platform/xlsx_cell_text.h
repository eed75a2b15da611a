#pragma once

#include <QString>

// The texts the imports see for a cell's stored value: the digits of a whole number (an ISBN
// typed as a number stays its 13 digits), the shortest text of any other number, dates as
// ISO text.
namespace platform::xlsx {

// A number as stored in the sheet ("9789750718533", "9.789750718533E+12", "12.5"); a text that
// is no number comes back unchanged.
QString number_text(const QString& stored);

// A number shown with a date format: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" when it has a time of
// day, "HH:mm:ss" for a time alone (below one day); the number's own text when it is no day
// of years 1900 to 9999. Day 1 is 1900-01-01 (1904-01-02 in 1904 workbooks) and, as in Excel,
// the days before 1900-03-01 are one off the calendar because Excel counts a 29 February 1900.
QString serial_date_text(const QString& stored, bool date1904);

// A cell stored as an ISO 8601 date ("2024-03-01T10:30:00"), in the form above.
QString iso_date_text(const QString& stored);

} // namespace platform::xlsx
