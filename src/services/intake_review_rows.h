#pragma once

#include "services/inventory_numbers.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

class DatabaseManager;

// The rows the photo and serial intakes propose for adding, one per copy, before the librarian
// reviews them; and the adding of the approved ones.
namespace intake {

// The book data a lookup found, under the names of the catalogue's columns.
struct BookFields {
    QString kitap_adi = QString();
    QString yazar = QString();
    QString yayinevi = QString();
    QString baski_yili = QString();
    QString kategori = QString();
    QString sayfa_sayisi = QString();
    QString dil = QString();
    QString kapak_url = QString();
};

inline const QString DURUM_BASARILI = QStringLiteral("BASARILI");
inline const QString DURUM_HATA = QStringLiteral("HATA");

// One copy proposed for adding. A value a row lacks is absent, not empty: the review shows the
// column's default for it. A failed row ("HATA") carries only its source, its state, its reason
// and, when the barcode was read, the ISBN.
struct BulkReviewRow {
    std::optional<QString> foto_adi = std::nullopt;
    std::optional<QString> isbn = std::nullopt;
    std::optional<QString> kitap_id = std::nullopt;
    std::optional<BookFields> book = std::nullopt;
    std::optional<QString> cevirmen = std::nullopt;
    std::optional<QString> raf_no = std::nullopt;
    QString durum;
    QString durum_mesaji;

    bool operator==(const BulkReviewRow&) const;
};

// The photo intake's three kinds of row.
BulkReviewRow found_photo_row(const QString& foto_adi, const QString& isbn, const QString& kitap_id,
                              const BookFields& book);
BulkReviewRow unknown_isbn_photo_row(const QString& foto_adi, const QString& isbn);
BulkReviewRow unread_photo_row(const QString& foto_adi);

// What the serial lookup learnt of one distinct scanned code: its copies and its book, if any
// source knew it.
struct SerialLookupRow {
    QString isbn;
    int count = 0;
    std::optional<BookFields> meta = std::nullopt;
};

// One row per scanned copy, in the lookups' order, numbered on from `numbering`; a code no
// source knew becomes "Bilinmeyen Kitap".
QList<BulkReviewRow> serial_review_rows(const QList<SerialLookupRow>& results, InventoryNumbers& numbering);

// An approved copy the database did not take: its proposed id, its title and the database's
// answer ("HATA: Bu Kitap ID zaten kayıtlı." when the id was taken meanwhile).
struct RefusedCopy {
    QString kitap_id;
    QString kitap_adi;
    QString answer;

    bool operator==(const RefusedCopy&) const = default;
};

// What adding the approved copies came to.
struct AddedCopies {
    int added = 0;
    QList<RefusedCopy> refused;
};

// Adds each approved copy on its own; a refused copy does not stop the others.
AddedCopies add_reviewed_copies(DatabaseManager& db, const QList<BulkReviewRow>& approved);

// The closing message of an intake: `count_line` (the count of copies added), then every
// refused copy with its reason, so the librarian knows which books are still to be added.
QString closing_text(const QString& count_line, const QList<RefusedCopy>& refused);

// A stage's share of a progress bar: (done / total) × span in double precision, truncated, as
// the librarian sees it (the 29th of 50 photos shows 28).
int stage_percent(qsizetype done, qsizetype total, int span);

} // namespace intake

Q_DECLARE_METATYPE(intake::BulkReviewRow)
Q_DECLARE_METATYPE(intake::SerialLookupRow)
