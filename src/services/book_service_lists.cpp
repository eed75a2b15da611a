// The book list, the search by title and author, and deleting one copy. Database failures are
// answered as results; their own texts are not shown.
#include "services/book_service.h"

#include "core/text_rules.h"
#include "db/database_manager.h"

namespace {

ServiceResult rows_found(const QString& message, const sql::Rows& rows) {
    return ServiceResult(true, message, result_code::OK, {{extra_key::DATA, QVariant::fromValue(rows)}});
}

sql::Rows read_books(DatabaseManager& db, const QString& kitap_adi, const QString& yazar,
                     const std::function<bool()>& between_steps) {
    return between_steps ? db.search_books_in_steps(kitap_adi, yazar, between_steps)
                         : db.search_books(kitap_adi, yazar);
}

} // namespace

ServiceResult BookService::list_all_books(const std::function<bool()>& between_steps) {
    try {
        // A search without terms: every copy, with the columns and order of the search.
        const sql::Rows rows = read_books(db, QString(), QString(), between_steps);
        return rows_found(QStringLiteral("Liste yüklendi."), rows);
    } catch (const std::exception& e) {
        return database_failure(QStringLiteral("Liste hatası."), e);
    }
}

ServiceResult BookService::search_books(const QString& kitap_adi, const QString& yazar,
                                        const std::function<bool()>& between_steps) {
    const QString title_term = core::py_strip(kitap_adi);
    const QString author_term = core::py_strip(yazar);
    if (title_term.isEmpty() && author_term.isEmpty())
        return ServiceResult(false, QStringLiteral("Arama kriteri giriniz."), result_code::MISSING_FIELDS);
    try {
        // The engine's LIKE: a term matches anywhere, ASCII letters in either case only.
        const sql::Rows rows = read_books(db, title_term, author_term, between_steps);
        return rows_found(QString::number(rows.size()) + QStringLiteral(" kitap bulundu."), rows);
    } catch (const std::exception& e) {
        return database_failure(QStringLiteral("Arama hatası."), e);
    }
}

ServiceResult BookService::delete_book(const QString& kitap_id) {
    // The id comes from the form as it is: blanks are not trimmed away but looked up.
    if (kitap_id.isEmpty())
        return ServiceResult(false, QStringLiteral("Kitap seçilmedi."), result_code::MISSING_SELECTION);
    QString text;
    try {
        text = db.delete_book(kitap_id);
    } catch (const std::exception& e) {
        return database_failure(QStringLiteral("Silme hatası."), e);
    }
    if (!text.startsWith(QStringLiteral("BASARILI")))
        return ServiceResult(false, text, result_code::DB_ERROR);
    return ServiceResult(true, text);
}
