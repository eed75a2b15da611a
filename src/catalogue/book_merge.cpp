/*
 * Builds one record from the two public answers by choosing a value per field. Open Library comes
 * first for the text fields, Google Books for the cover, and categories are taken from both.
 * merge_sources drives the other functions, and the order of its `set` calls becomes the order of
 * the record's keys.
 */
#include "catalogue/book_merge.h"

#include "core/text_rules.h"

namespace catalogue::book_merge {

namespace {

bool is_latin_character(char32_t c) {
    static const std::u32string turkish_and_marks = U"çğıöşüÇĞİÖŞÜ .,'-";
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           turkish_and_marks.find(c) != std::u32string::npos;
}

} // namespace

bool is_latin_based(const QString& text) {
    // Compared as whole code points, so a character outside the basic plane is tested once and not
    // as two surrogates.
    for (const char32_t c : text.toUcs4())
        if (!is_latin_character(c))
            return false;
    return true;
}

QString clean_api_field(const QString& ol_field, const QString& gb_field) {
    const QString ol = core::py_strip(ol_field);
    // One foreign character rejects the whole field: a date "2004/05" fails on the slash and the
    // Google Books date is taken, even if that is empty.
    return !ol.isEmpty() && is_latin_based(ol) ? ol : core::py_strip(gb_field);
}

QString clean_cover_url(const QString& ol_url, const QString& gb_url) {
    const QString gb = core::py_strip(gb_url);
    if (!gb.isEmpty())
        return gb;
    QString ol = core::py_strip(ol_url);
    if (ol.startsWith(QStringLiteral("http://")))
        ol.replace(0, 7, QStringLiteral("https://"));
    return ol;
}

QStringList merge_categories(const QStringList& ol_categories, const QStringList& gb_categories) {
    QStringList merged = ol_categories;
    // Tested against the Open Library list, not against `merged`: "Roman" with "Roman", "Tarih",
    // "Tarih" gives "Roman", "Tarih", "Tarih".
    for (const QString& category : gb_categories)
        if (!ol_categories.contains(category))
            merged << category;
    return merged;
}

std::optional<BookInfo> merge_sources(const SourceBookInfo& ol, const SourceBookInfo& gb,
                                      const QString& isbn) {
    // One hit is enough; the other source then contributes empty fields.
    if (!ol.found && !gb.found)
        return std::nullopt;
    BookInfo record;
    record.set(QStringLiteral("kitap_adi"), clean_api_field(ol.title, gb.title));
    record.set(QStringLiteral("yazar"), clean_api_field(ol.authors, gb.authors));
    record.set(QStringLiteral("yayinevi"), clean_api_field(ol.publisher, gb.publisher));
    record.set(QStringLiteral("baski_yili"), clean_api_field(ol.publish_date, gb.publish_date));
    record.set(QStringLiteral("kategori_str"),
               merge_categories(ol.categories, gb.categories).join(QStringLiteral(", ")));
    record.set(QStringLiteral("sayfa_sayisi"), clean_api_field(ol.pages, gb.pages));
    record.set(QStringLiteral("kapak_url"), clean_cover_url(ol.cover_url, gb.cover_url));
    record.set(QStringLiteral("isbn"), isbn);
    return record;
}

} // namespace catalogue::book_merge
