#pragma once

#include <QDate>
#include <QString>

// The markup of the achievement certificates: one section per certificate, and the whole
// printable document (A4 landscape pages, one certificate a page). Everything it needs is inside
// the document: no font, picture or style is fetched from anywhere.
namespace certificate_page {

// Text made safe inside HTML text and attribute values: & < > " and the apostrophe.
QString html_escaped(const QString& text);

// One certificate; every text is escaped here, the date written day.month.year.
QString section(const QString& school_name, const QString& student_name, const QString& class_name,
                const QString& badge, const QDate& issue_date);

// The whole document around the sections, which are already joined.
QString document(const QString& sections);

} // namespace certificate_page
