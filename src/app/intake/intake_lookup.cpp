/*
 * Turns a catalogue record into the book fields of an intake row, keeping an unknown book
 * (nullopt) apart from a known one.
 */
#include "app/intake/intake_lookup.h"

std::optional<intake::BookFields> book_fields(const std::optional<catalogue::BookInfo>& record) {
    // The null test must come first, since the second one dereferences the record.
    if (!record || record->keys().isEmpty())
        return std::nullopt;
    const auto value = [&](const char* key) {
        return record->value(QString::fromLatin1(key));
    };
    // Only the category is read under a key that differs from its field: kategori_str.
    return intake::BookFields{.kitap_adi = value("kitap_adi"),
                              .yazar = value("yazar"),
                              .yayinevi = value("yayinevi"),
                              .baski_yili = value("baski_yili"),
                              .kategori = value("kategori_str"),
                              .sayfa_sayisi = value("sayfa_sayisi"),
                              .dil = value("dil"),
                              .kapak_url = value("kapak_url")};
}
