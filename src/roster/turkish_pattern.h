#pragma once

#include <QRegularExpression>
#include <QString>

namespace roster {

// A pattern matched with Unicode digits, blanks and word boundaries. When `caseless`, letters
// match by their lower-case form and, as Turkish writes them, "I", "İ", "i" and "ı" all match
// one another (the regular-expression engine alone keeps the dotted and dotless letters apart).
QRegularExpression turkish_pattern(const QString& pattern, bool caseless);

} // namespace roster
