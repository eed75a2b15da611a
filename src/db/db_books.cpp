// Book copies: one row of Kitaplar per physical copy, keyed by its inventory id (the barcode).
// Values are stored as given; the book service trims and checks them before it calls.
#include "db/database_manager.h"
#include "db/stepped_read.h"

#include "core/clock.h"
#include "db/id_chunks.h"
#include "db/write_failure.h"
#include "rules/isbn_text.h"

namespace {

const QString book_added = QStringLiteral("BASARILI: Kitap eklendi.");
const QString book_updated = QStringLiteral("BASARILI: Kitap güncellendi.");
const QString book_deleted = QStringLiteral("BASARILI: Kitap silindi.");
const QString id_taken = QStringLiteral("HATA: Bu Kitap ID zaten kayıtlı.");
const QString book_missing = QStringLiteral("HATA: Kitap bulunamadı.");
const QString book_on_loan = QStringLiteral("HATA: Kitap şu anda bir öğrencide, silemezsiniz.");
const QString book_has_history = QStringLiteral("HATA: Kitabın ödünç geçmişi var, silemezsiniz.");

// The eleven columns a copy's own update writes, in the order of their bound values.
const QString update_copy_statement = QStringLiteral(
    "UPDATE Kitaplar SET isbn = ?, kitap_adi = ?, yazar = ?, yayinevi = ?, baski_yili = ?, kategori = ?, "
    "cevirmen = ?, sayfa_sayisi = ?, dil = ?, raf_no = ?, kapak_url = ? WHERE kitap_id = ?");

// The nine catalogue fields that all copies of one ISBN share; isbn, raf_no, durum and
// kayit_tarihi stay per copy.
const QString sync_shared_fields_statement = QStringLiteral(
    "UPDATE Kitaplar SET kitap_adi = ?, yazar = ?, yayinevi = ?, baski_yili = ?, kategori = ?, cevirmen = ?, "
    "sayfa_sayisi = ?, dil = ?, kapak_url = ? WHERE kitap_id IN (");

QString in_list_end(qsizetype count) {
    return db_detail::placeholders(count) + u')';
}

// The copies other than the one bound first whose ISBN may have the normal form bound second.
// An ISBN text of ASCII digits, x, X, hyphens and blanks alone is judged here exactly: its normal
// form is the text upper-cased without hyphens and blanks. Any other value is kept for the
// exact comparison afterwards: a value that is not text, a text with other characters (a prefix,
// other scripts' digits, bytes the engine may read differently) and a text holding a NUL
// character, which the engine's pattern match stops at.
const QString possible_copies_of_isbn =
    QStringLiteral("SELECT * FROM Kitaplar WHERE kitap_id != ? AND (typeof(isbn) != 'text' "
                   "OR isbn GLOB '*[^-0-9Xx ]*' OR instr(CAST(isbn AS BLOB), X'00') > 0 "
                   "OR REPLACE(REPLACE(UPPER(isbn), '-', ''), ' ', '') = ?)");

// The ids without repeats, first occurrence kept: an id repeated across two chunks must not be
// counted twice.
QStringList distinct(QStringList ids) {
    ids.removeDuplicates();
    return ids;
}

} // namespace

QString DatabaseManager::add_book(const QString& kitap_id, const QVariant& isbn, const QVariant& kitap_adi,
                                  const QVariant& yazar, const QVariant& yayinevi, const QVariant& baski_yili,
                                  const QVariant& kategori, const QVariant& cevirmen,
                                  const QVariant& sayfa_sayisi, const QVariant& dil, const QVariant& raf_no,
                                  const QVariant& kapak_url) {
    const QString kayit_tarihi = core::format_time(core::clock().now_precise(), QStringLiteral("%Y-%m-%d"));
    try {
        sql::WriteGuard guard(conn);
        conn.execute(
            QStringLiteral("INSERT INTO Kitaplar (kitap_id, isbn, kitap_adi, yazar, yayinevi, baski_yili, "
                           "kategori, cevirmen, sayfa_sayisi, dil, raf_no, kapak_url, durum, kayit_tarihi) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Rafta', ?)"),
            {kitap_id, isbn, kitap_adi, yazar, yayinevi, baski_yili, kategori, cevirmen, sayfa_sayisi, dil,
             raf_no, kapak_url, kayit_tarihi});
        guard.commit();
        return book_added;
    } catch (const std::exception& e) {
        return db_detail::failure_text(e, id_taken);
    }
}

QString DatabaseManager::update_book(const QString& kitap_id, const QVariant& isbn, const QVariant& kitap_adi,
                                     const QVariant& yazar, const QVariant& yayinevi,
                                     const QVariant& baski_yili, const QVariant& kategori,
                                     const QVariant& cevirmen, const QVariant& sayfa_sayisi,
                                     const QVariant& dil, const QVariant& raf_no, const QVariant& kapak_url) {
    try {
        conn.execute(update_copy_statement, {isbn, kitap_adi, yazar, yayinevi, baski_yili, kategori, cevirmen,
                                             sayfa_sayisi, dil, raf_no, kapak_url, kitap_id});
        conn.commit();
        return book_updated;
    } catch (const std::exception& e) {
        db_detail::rollback_quietly(conn);
        return QStringLiteral("HATA: ") + core::error_text(e);
    }
}

qint64 DatabaseManager::update_book_and_sync_isbn_copies(const QString& kitap_id, const QVariant& isbn,
                                                         const QVariant& kitap_adi, const QVariant& yazar,
                                                         const QVariant& yayinevi, const QVariant& baski_yili,
                                                         const QVariant& kategori, const QVariant& cevirmen,
                                                         const QVariant& sayfa_sayisi, const QVariant& dil,
                                                         const QVariant& raf_no, const QVariant& kapak_url,
                                                         const QStringList& copy_ids) {
    const sql::Params shared_values{kitap_adi, yazar,        yayinevi, baski_yili, kategori,
                                    cevirmen,  sayfa_sayisi, dil,      kapak_url};
    try {
        // The write lock first: the source and the chosen copies change together or not at all.
        conn.execute(QStringLiteral("BEGIN IMMEDIATE"));
        conn.execute(update_copy_statement, {isbn, kitap_adi, yazar, yayinevi, baski_yili, kategori, cevirmen,
                                             sayfa_sayisi, dil, raf_no, kapak_url, kitap_id});
        for (const QStringList& chunk : db_detail::chunks(distinct(copy_ids), db_detail::ids_per_statement)) {
            sql::Params params = shared_values;
            for (const QString& id : chunk)
                params << id;
            conn.execute(sync_shared_fields_statement + in_list_end(chunk.size()), params);
        }
        conn.commit();
        return copy_ids.size();
    } catch (const std::exception&) {
        conn.rollback();
        throw;
    }
}

QString DatabaseManager::delete_book(const QString& kitap_id) {
    try {
        const std::optional<sql::Row> book = find_book_by_id(kitap_id);
        if (!book)
            return book_missing;
        if ((*book)[u"durum"].toString() == STATUS_ODUNC_VERILDI)
            return book_on_loan;
        // A copy that any loan row names is kept, as the foreign key would: its history must stay.
        if (conn.execute(QStringLiteral("SELECT 1 FROM Odunc_Islemleri WHERE kitap_id = ? LIMIT 1"),
                         {kitap_id})
                .fetchone())
            return book_has_history;
        conn.execute(QStringLiteral("DELETE FROM Kitaplar WHERE kitap_id = ?"), {kitap_id});
        conn.commit();
        return book_deleted;
    } catch (const std::exception& e) {
        db_detail::rollback_quietly(conn);
        return QStringLiteral("HATA: ") + core::error_text(e);
    }
}

DatabaseManager::TrueOrText DatabaseManager::update_book_status(const QString& kitap_id,
                                                                const QVariant& new_status) {
    try {
        conn.execute(QStringLiteral("UPDATE Kitaplar SET durum = ? WHERE kitap_id = ?"),
                     {new_status, kitap_id});
        conn.commit();
        return TrueOrText::yes();
    } catch (const std::exception& e) {
        db_detail::rollback_quietly(conn);
        return TrueOrText::no(QStringLiteral("Durum güncelleme hatası: ") + core::error_text(e));
    }
}

qint64 DatabaseManager::bulk_update_book_shelves(const QStringList& kitap_ids, const QVariant& raf_no) {
    if (kitap_ids.isEmpty())
        return 0;
    try {
        // One transaction over all chunks: every copy moves, or none does.
        qint64 updated = 0;
        for (const QStringList& chunk :
             db_detail::chunks(distinct(kitap_ids), db_detail::ids_per_statement)) {
            sql::Params params{raf_no};
            for (const QString& id : chunk)
                params << id;
            updated += conn.execute(QStringLiteral("UPDATE Kitaplar SET raf_no = ? WHERE kitap_id IN (") +
                                        in_list_end(chunk.size()),
                                    params)
                           .rowcount();
        }
        conn.commit();
        return updated;
    } catch (const std::exception&) {
        conn.rollback();
        throw;
    }
}

std::optional<sql::Row> DatabaseManager::find_book_by_id(const QString& kitap_id) {
    return conn.execute(QStringLiteral("SELECT * FROM Kitaplar WHERE kitap_id = ?"), {kitap_id}).fetchone();
}

std::optional<sql::Row> DatabaseManager::find_book_by_isbn_any(const QString& isbn) {
    return conn.execute(QStringLiteral("SELECT * FROM Kitaplar WHERE isbn = ? LIMIT 1"), {isbn}).fetchone();
}

sql::Rows DatabaseManager::find_other_copies_of_isbn(const QString& kitap_id,
                                                     const QString& isbn_normal_form) {
    sql::Rows copies = conn.execute(possible_copies_of_isbn, {kitap_id, isbn_normal_form}).fetchall();
    copies.removeIf(
        [&](const sql::Row& copy) { return services::normalize_isbn(copy[u"isbn"]) != isbn_normal_form; });
    return copies;
}

namespace {

// The book list's columns with the search's terms; an empty term does not narrow it.
struct BookSearch {
    QString statement;
    sql::Params params;
};

BookSearch book_search(const QString& kitap_adi, const QString& yazar) {
    BookSearch search{QStringLiteral("SELECT kitap_id, isbn, kitap_adi, yazar, raf_no, durum, kapak_url FROM "
                                     "Kitaplar WHERE 1=1"),
                      {}};
    if (!kitap_adi.isEmpty()) {
        search.statement += QStringLiteral(" AND kitap_adi LIKE ?");
        search.params << QString(u'%' + kitap_adi + u'%');
    }
    if (!yazar.isEmpty()) {
        search.statement += QStringLiteral(" AND yazar LIKE ?");
        search.params << QString(u'%' + yazar + u'%');
    }
    return search;
}

// How many of the last rows read carry the title of the last one: the next step skips them.
int rows_with_last_title(const sql::Rows& rows) {
    const QVariant& title = rows.last()[2];
    int count = 0;
    for (auto row = rows.crbegin(); row != rows.crend() && (*row)[2] == title; ++row)
        ++count;
    return count;
}

// Copies in the lists' order, by title and, within a title, in the order they were stored, read
// in steps (see db_detail::read_in_steps). `statement` selects the title third and ends in a
// WHERE clause, which each later step narrows to the titles from the last one read on (the title
// index takes it there), past the rows of that title already read.
sql::Rows copies_in_title_order(sql::Connection& conn, const QString& statement, const sql::Params& params,
                                const std::function<bool()>& between_steps, int rows_per_step) {
    return db_detail::read_in_steps(
        [&](const sql::Rows& so_far) {
            if (so_far.isEmpty())
                return conn
                    .execute(statement + QStringLiteral(" ORDER BY kitap_adi, rowid LIMIT ?"),
                             sql::Params(params) << rows_per_step)
                    .fetchall();
            return conn
                .execute(statement +
                             QStringLiteral(" AND kitap_adi >= ? ORDER BY kitap_adi, rowid LIMIT ? OFFSET ?"),
                         sql::Params(params)
                             << so_far.last()[2] << rows_per_step << rows_with_last_title(so_far))
                .fetchall();
        },
        between_steps, rows_per_step);
}

} // namespace

sql::Rows DatabaseManager::search_books(const QString& kitap_adi, const QString& yazar) {
    const BookSearch search = book_search(kitap_adi, yazar);
    return conn.execute(search.statement + QStringLiteral(" ORDER BY kitap_adi, rowid"), search.params)
        .fetchall();
}

sql::Rows DatabaseManager::search_books_in_steps(const QString& kitap_adi, const QString& yazar,
                                                 const std::function<bool()>& between_steps,
                                                 int rows_per_step) {
    const BookSearch search = book_search(kitap_adi, yazar);
    return copies_in_title_order(conn, search.statement, search.params, between_steps, rows_per_step);
}

QSet<QString> DatabaseManager::find_existing_kitap_ids(const QStringList& kitap_ids) {
    QSet<QString> found;
    for (const QStringList& chunk : db_detail::chunks(kitap_ids, db_detail::ids_per_statement)) {
        const sql::Params params(chunk.cbegin(), chunk.cend());
        const sql::Rows rows =
            conn.execute(QStringLiteral("SELECT kitap_id FROM Kitaplar WHERE kitap_id IN (") +
                             in_list_end(chunk.size()),
                         params)
                .fetchall();
        for (const sql::Row& row : rows)
            found.insert(row[u"kitap_id"].toString());
    }
    return found;
}

sql::Rows DatabaseManager::get_barcode_label_data(const std::function<bool()>& between_steps,
                                                  int rows_per_step) {
    return db_detail::read_in_steps(
        [&](const sql::Rows& so_far) {
            return get_barcode_label_step(so_far.isEmpty() ? QVariant() : so_far.last()[0], rows_per_step);
        },
        between_steps, rows_per_step);
}
