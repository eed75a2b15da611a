#pragma once

#include "services/service_result.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class DatabaseManager;

// The rules for the catalogue's book copies: one row of Kitaplar per physical copy, the copies
// of one title sharing an ISBN. ISBNs are stored as typed and compared in their normal form
// (services::normalize_isbn).
class BookService {
public:
    // The catalogue fields every copy of one ISBN shares: all of the book form except the
    // inventory id, the ISBN and the shelf.
    static inline const QStringList SHARED_METADATA_FIELDS = {
        QStringLiteral("kitap_adi"),    QStringLiteral("yazar"),    QStringLiteral("yayinevi"),
        QStringLiteral("baski_yili"),   QStringLiteral("kategori"), QStringLiteral("cevirmen"),
        QStringLiteral("sayfa_sayisi"), QStringLiteral("dil"),      QStringLiteral("kapak_url")};

    explicit BookService(DatabaseManager& db_) : db(db_) {}

    DatabaseManager& db;

    // ---- Records and same-ISBN copies (book_service.cpp)
    // How many other copies carry the same ISBN; 0 without a query when the ISBN has no
    // normal form. Database errors reach the caller.
    qint64 get_isbn_copy_count(const QString& kitap_id, const QVariant& isbn);
    // One copy for the form; database errors reach the caller.
    ServiceResult load_book_for_form(const QString& kitap_id);
    // Adds a copy (no selected id) or updates the selected one; texts are trimmed, kapak_url is
    // kept as given. Never throws.
    ServiceResult save_book(const std::optional<QString>& secili_kitap_id, const QString& kitap_id,
                            const QString& isbn, const QString& kitap_adi, const QString& yazar,
                            const QString& yayinevi, const QString& baski_yili, const QString& kategori,
                            const QString& cevirmen, const QString& sayfa_sayisi, const QString& dil,
                            const QString& raf_no, const QVariant& kapak_url, const QString& demirbas_on_eki,
                            bool sync_isbn_copies = false);

    // ---- Listing, search and deletion (book_service_lists.cpp); never throw
    // With `between_steps` the rows are read in steps (DatabaseManager::search_books_in_steps).
    ServiceResult list_all_books(const std::function<bool()>& between_steps = {});
    ServiceResult search_books(const QString& kitap_adi, const QString& yazar,
                               const std::function<bool()>& between_steps = {});
    ServiceResult delete_book(const QString& kitap_id);

    // ---- Bulk shelf change (book_service_shelves.cpp)
    // Gives the shelf to every scanned copy found; database errors reach the caller.
    ServiceResult bulk_update_shelf_by_barcodes(const QStringList& barkodlar, const QString& raf_no);
};
