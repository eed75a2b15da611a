#pragma once

#include <QString>
#include <QUrl>

// The return reminder sent to a family through the messaging service's web send page.
namespace services::parent_reminder {

// The student's name from the reminder table's first cell ("Ayşe Yılmaz (7-B)" gives
// "Ayşe Yılmaz"), then the reminder naming the book and its due date as stored.
QString message(const QString& student_cell, const QString& kitap_adi, const QString& tarih);

// The digits of `phone` (any script's digits as ASCII), with the country code 90 in front of a
// ten-digit number or in place of the leading 0 of an eleven-digit one.
QString international_number(const QString& phone);

// The send page's link with the number and the text, both percent-encoded byte by byte so
// that "&", "#" or "+" in a title cannot break it.
QUrl link(const QString& number, const QString& text);

} // namespace services::parent_reminder
