#pragma once

#include "catalogue/book_info.h"

#include <QString>
#include <QStringList>

#include <optional>

// How the two public answers become one record, field by field.
namespace catalogue::book_merge {

// True for the empty text and for texts of ASCII letters and digits, the twelve Turkish letters,
// the blank and . , ' - only; anything else (é, â, Cyrillic, a colon, brackets) fails.
bool is_latin_based(const QString& text);

// The Open Library value when it is not empty and Latin-based, else the Google Books value
// (trimmed, not tested, possibly empty).
QString clean_api_field(const QString& ol_field, const QString& gb_field);

// The Google Books address when there is one, else the Open Library address with a leading
// "http://" made "https://".
QString clean_cover_url(const QString& ol_url, const QString& gb_url);

// Every Open Library category, then every Google Books one that Open Library lacks (exact
// comparison; repeats within one source stay).
QStringList merge_categories(const QStringList& ol_categories, const QStringList& gb_categories);

// The merged record of exactly eight keys, or nothing when neither source found the ISBN.
std::optional<BookInfo> merge_sources(const SourceBookInfo& ol, const SourceBookInfo& gb,
                                      const QString& isbn);

} // namespace catalogue::book_merge
