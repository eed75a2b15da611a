/*
 * Builds the rows that await review, adds the approved ones to the database and words the outcome.
 * Found rows of both intakes come from one builder and carry the success state with a waiting
 * text, while failed photo rows are built apart and leave what they lack absent. Building serial
 * rows draws ids from the caller's numbering and so moves it on. The refusals collected by
 * add_reviewed_copies are in the form closing_text lists.
 */
#include "services/intake_review_rows.h"

#include "db/database_manager.h"

#include <algorithm>

namespace intake {

namespace {

constexpr qsizetype most_refused_lines = 20;

// Compares all eight fields; a field added to BookFields must be added on both sides here, or rows
// differing only in it would count as equal.
bool same_book(const BookFields& a, const BookFields& b) {
    return std::tie(a.kitap_adi, a.yazar, a.yayinevi, a.baski_yili, a.kategori, a.sayfa_sayisi, a.dil,
                    a.kapak_url) == std::tie(b.kitap_adi, b.yazar, b.yayinevi, b.baski_yili, b.kategori,
                                             b.sayfa_sayisi, b.dil, b.kapak_url);
}

BulkReviewRow found_row(const QString& foto_adi, const QString& isbn, const QString& kitap_id,
                        const BookFields& book, const QString& waiting_text) {
    // Translator and shelf are present but empty here, not absent as in the failed rows.
    return BulkReviewRow{.foto_adi = foto_adi,
                         .isbn = isbn,
                         .kitap_id = kitap_id,
                         .book = book,
                         .cevirmen = QString(),
                         .raf_no = QString(),
                         .durum = DURUM_BASARILI,
                         .durum_mesaji = waiting_text};
}

BookFields unknown_book() {
    BookFields book;
    book.kitap_adi = QStringLiteral("Bilinmeyen Kitap");
    return book;
}

QString text_or_empty(const std::optional<QString>& value) {
    return value.value_or(QString());
}

} // namespace

bool BulkReviewRow::operator==(const BulkReviewRow& other) const {
    // Presence is compared first, so both books exist whenever they are dereferenced; two absent
    // books are equal.
    const bool books_equal =
        book.has_value() == other.book.has_value() && (!book || same_book(*book, *other.book));
    return books_equal && std::tie(foto_adi, isbn, kitap_id, cevirmen, raf_no, durum, durum_mesaji) ==
                              std::tie(other.foto_adi, other.isbn, other.kitap_id, other.cevirmen,
                                       other.raf_no, other.durum, other.durum_mesaji);
}

BulkReviewRow found_photo_row(const QString& foto_adi, const QString& isbn, const QString& kitap_id,
                              const BookFields& book) {
    return found_row(foto_adi, isbn, kitap_id, book, QStringLiteral("Onay bekleniyor"));
}

BulkReviewRow unknown_isbn_photo_row(const QString& foto_adi, const QString& isbn) {
    // Members not named here keep their defaults, so the id, book, translator and shelf stay
    // absent.
    return BulkReviewRow{.foto_adi = foto_adi,
                         .isbn = isbn,
                         .durum = DURUM_HATA,
                         .durum_mesaji = QStringLiteral("Barkod okundu ama kitap internette bulunamadı")};
}

BulkReviewRow unread_photo_row(const QString& foto_adi) {
    return BulkReviewRow{.foto_adi = foto_adi,
                         .durum = DURUM_HATA,
                         .durum_mesaji = QStringLiteral("Barkod okunamadı (Netlik/Işık Kontrol Edin)")};
}

QList<BulkReviewRow> serial_review_rows(const QList<SerialLookupRow>& results, InventoryNumbers& numbering) {
    QList<BulkReviewRow> rows;
    for (const SerialLookupRow& result : results) {
        // Chosen once per code, so its copies share the same book data and differ only in their
        // id. A count of 3 takes three consecutive numbers; a count of 0 adds no row and takes
        // none.
        const BookFields book = result.meta.value_or(unknown_book());
        for (int copy = 0; copy < result.count; ++copy)
            rows << found_row(QStringLiteral("Seri Giriş"), result.isbn, numbering.take(), book,
                              QStringLiteral("Onay Bekleniyor"));
    }
    return rows;
}

AddedCopies add_reviewed_copies(DatabaseManager& db, const QList<BulkReviewRow>& approved) {
    AddedCopies result;
    for (const BulkReviewRow& row : approved) {
        // Absent values reach the database as empty text, so a row without a book is still offered
        // to it.
        const BookFields book = row.book.value_or(BookFields());
        const QString kitap_id = text_or_empty(row.kitap_id);
        const QString answer =
            db.add_book(kitap_id, text_or_empty(row.isbn), book.kitap_adi, book.yazar, book.yayinevi,
                        book.baski_yili, book.kategori, text_or_empty(row.cevirmen), book.sayfa_sayisi,
                        book.dil, text_or_empty(row.raf_no), book.kapak_url);
        // Only the start of the answer decides; any other answer is kept whole as the reason for
        // the refusal.
        if (answer.startsWith(QStringLiteral("BASARILI")))
            ++result.added;
        else
            result.refused << RefusedCopy{kitap_id, book.kitap_adi, answer};
    }
    return result;
}

QString closing_text(const QString& count_line, const QList<RefusedCopy>& refused) {
    if (refused.isEmpty())
        return count_line;
    // The empty entry becomes a blank line between the count and the list.
    QStringList lines{count_line, QString(), QStringLiteral("Eklenemeyen kitaplar:")};
    // A box taller than the screen would hide its own button.
    const qsizetype shown = std::min(refused.size(), most_refused_lines);
    for (qsizetype i = 0; i < shown; ++i) {
        const RefusedCopy& copy = refused.at(i);
        lines << copy.kitap_id + QStringLiteral(" (") + copy.kitap_adi + QStringLiteral("): ") + copy.answer;
    }
    // With 23 refused copies, 20 are listed and this line reports the other 3.
    if (refused.size() > shown)
        lines << QStringLiteral("... ve %1 kitap daha.").arg(refused.size() - shown);
    return lines.join(u'\n');
}

// The total must be above 0, since the quotient would otherwise have no valid int value. One of 3
// with a span of 50 gives 16.67, cut to 16.
int stage_percent(qsizetype done, qsizetype total, int span) {
    return static_cast<int>((static_cast<double>(done) / static_cast<double>(total)) * span);
}

} // namespace intake
