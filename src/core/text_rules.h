#pragma once

#include <QString>

// Text rules the stored data is compared and measured by. None of them follows the process
// locale: the engine folds ASCII letters only, and a Turkish locale would fold "i" to "İ".
namespace core {

// Number of Unicode code points (a character outside the basic plane counts once).
qsizetype code_point_length(const QString& text);

// A "digit" as the stored rules test it: any Unicode decimal digit or digit character
// (superscripts included), not only 0-9.
bool is_py_digit(char32_t cp);
// A Unicode decimal digit (general category Nd).
bool is_py_decimal(char32_t cp);
// Non-empty and every code point a digit in the sense of is_py_digit.
bool is_all_digits(const QString& text);

// White space in the wide sense the stored rules strip (Unicode spaces, line and paragraph
// separators, and the information separators U+001C..U+001F).
bool is_py_space(char32_t cp);
// The text without white space at either end.
QString py_strip(const QString& text);

// Upper and lower case of the ASCII letters only, every other character unchanged: the
// engine's UPPER and LOWER, and the matching of its LIKE.
QString ascii_upper(const QString& text);
QString ascii_lower(const QString& text);
// Equal when only the letter case of ASCII letters differs.
bool ascii_case_equal(QStringView a, QStringView b);

// Upper case as Turkish writes it: "i" becomes "İ" and "ı" becomes "I", every other letter by
// the Unicode default ("Ali" gives "ALİ", "ılgın" gives "ILGIN"). What imports store as names
// and classes.
QString turkish_upper(const QString& text);
// The key two student names are compared by: Turkish upper case, ends trimmed, inner blanks kept,
// and "I", "İ", "i" and "ı" taken as one letter, so a pupil stored either way (an earlier import
// upper-cased "Ali" as "ALI") is the same pupil.
QString name_match_key(const QString& text);
// The key two class texts are compared by: as names, with any run of blanks, "/" and "-" taken as
// one separator, so "9/A", "9-A" and "9 A" are one class.
QString class_match_key(const QString& text);

// The number one above a running number written in ASCII digits, of any length ("0041" gives
// "0042", "999" gives "1000"); leading zeros are kept while the length allows.
QString decimal_plus_one(QString digits);

} // namespace core
