// The bulk shelf change: one shelf code for every scanned copy, the barcodes not found named.
#include "services/book_service.h"

#include "core/text_rules.h"
#include "db/database_manager.h"

#include <QSet>

namespace {

// Counted in code points, so a character that QString stores as two units still uses only one of
// the 50 places.
constexpr qsizetype max_shelf_length = 50;

// Upper case without any locale rule: a small dotted i becomes I, never the Turkish İ.
QString scanned_upper(const QString& text) {
    return core::py_strip(text).toUpper();
}

// Cutting through UCS-4 keeps a surrogate pair whole, where QString::left could split it. A text
// of exactly `count` code points comes back unchanged.
QString first_code_points(const QString& text, qsizetype count) {
    const QList<uint> code_points = text.toUcs4();
    if (code_points.size() <= count)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()), count);
}

// The cut comes last because toUpper can lengthen a text ("ß" becomes "SS"): 50 typed characters
// may turn into more than 50.
QString cleaned_shelf(const QString& raf_no) {
    return first_code_points(scanned_upper(raf_no), max_shelf_length);
}

// Trimmed and upper-cased, blanks dropped, each barcode once at the place of its first scan.
QStringList cleaned_barcodes(const QStringList& barkodlar) {
    QStringList cleaned;
    // The set answers whether a barcode was taken already, the list keeps the scan order. " ab1",
    // "AB1" and "" together give just "AB1".
    QSet<QString> taken;
    for (const QString& scanned : barkodlar) {
        const QString barcode = scanned_upper(scanned);
        if (barcode.isEmpty() || taken.contains(barcode))
            continue;
        taken.insert(barcode);
        cleaned << barcode;
    }
    return cleaned;
}

QString change_message(qint64 updated, const QString& shelf, const QStringList& missing) {
    QString message = QString::number(updated) + QStringLiteral(" kitabın raf numarası ") + shelf +
                      QStringLiteral(" olarak güncellendi.");
    if (!missing.isEmpty())
        message += u' ' + QString::number(missing.size()) + QStringLiteral(" barkod bulunamadı: ") +
                   missing.join(QStringLiteral(", ")) + u'.';
    return message;
}

} // namespace

// Both inputs are cleaned and checked before the first query, the shelf first, so a refusal for a
// missing shelf or missing barcodes costs no database access.
ServiceResult BookService::bulk_update_shelf_by_barcodes(const QStringList& barkodlar,
                                                         const QString& raf_no) {
    const QString shelf = cleaned_shelf(raf_no);
    if (shelf.isEmpty())
        return ServiceResult(false, QStringLiteral("Yeni raf numarası zorunludur."),
                             result_code::MISSING_SHELF);
    const QStringList barcodes = cleaned_barcodes(barkodlar);
    if (barcodes.isEmpty())
        return ServiceResult(false, QStringLiteral("Güncellenecek en az bir kitap barkodu okutun."),
                             result_code::MISSING_BARCODES);

    // The look-up below is an exact match: an id counts as found only when it is spelled like the
    // cleaned, upper-cased barcode.
    const QSet<QString> known = db.find_existing_kitap_ids(barcodes);
    QStringList found;
    QStringList missing;
    // Splits the barcodes in scan order, each into exactly one list, so the missing ones are named
    // in the order the user scanned them.
    for (const QString& barcode : barcodes)
        (known.contains(barcode) ? found : missing) << barcode;
    if (found.isEmpty())
        return ServiceResult(false, QStringLiteral("Okutulan barkodlar içinde kayıtlı kitap bulunamadı."),
                             result_code::NO_BOOKS_FOUND, {{extra_key::BULUNAMAYANLAR, missing}});

    // Only the ids just found are written. The message and the extras report the count the
    // database returns, not found.size().
    const qint64 updated = db.bulk_update_book_shelves(found, shelf);
    return ServiceResult(true, change_message(updated, shelf, missing), result_code::OK,
                         {{extra_key::UPDATED_COUNT, updated},
                          {extra_key::MISSING_COUNT, qint64(missing.size())},
                          {extra_key::BULUNAMAYANLAR, missing},
                          {extra_key::RAF_NO, shelf}});
}
