// Book records: the ISBN normal form, same-ISBN copies, loading a copy for the form and saving it.
#include "services/book_service.h"

#include "core/app_log_channel.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "rules/isbn_text.h"

#include <algorithm>

namespace {

const QString book_updated = QStringLiteral("BASARILI: Kitap güncellendi.");

// The book form after trimming; kapak_url stays as given (it may be none).
struct BookForm {
    QString kitap_id;
    QString isbn;
    QString kitap_adi;
    QString yazar;
    QString yayinevi;
    QString baski_yili;
    QString kategori;
    QString cevirmen;
    QString sayfa_sayisi;
    QString dil;
    QString raf_no;
    QVariant kapak_url;

    // The new value of every catalogue field, by column name.
    QVariantMap catalogue_values() const {
        return {{QStringLiteral("kitap_adi"), kitap_adi},       {QStringLiteral("yazar"), yazar},
                {QStringLiteral("yayinevi"), yayinevi},         {QStringLiteral("baski_yili"), baski_yili},
                {QStringLiteral("kategori"), kategori},         {QStringLiteral("cevirmen"), cevirmen},
                {QStringLiteral("sayfa_sayisi"), sayfa_sayisi}, {QStringLiteral("dil"), dil},
                {QStringLiteral("kapak_url"), kapak_url}};
    }
};

// Empty, or made of digits only.
bool digits_or_empty(const QString& text) {
    return text.isEmpty() || core::is_all_digits(text);
}

// The year and page checks come before the required fields.
std::optional<ServiceResult> number_refusal(const BookForm& form) {
    if (!digits_or_empty(form.baski_yili))
        return ServiceResult(false, QStringLiteral("Baskı yılı sadece sayı olabilir."),
                             result_code::INVALID_INPUT);
    if (!digits_or_empty(form.sayfa_sayisi))
        return ServiceResult(false, QStringLiteral("Sayfa sayısı sadece sayı olabilir."),
                             result_code::INVALID_INPUT);
    return std::nullopt;
}

// The next free inventory id under the prefix, or nothing when none could be made. The
// allocator answers its failure as the prefix followed by "ERR" rather than raising; that text
// must never become a copy's barcode.
std::optional<QString> generated_id(DatabaseManager& db, const QString& prefix) {
    try {
        const QString id = db.get_next_available_kitap_id(prefix);
        if (id == prefix + QStringLiteral("ERR"))
            return std::nullopt;
        return id;
    } catch (const std::exception& e) {
        core::app_log_error(QStringLiteral("Otomatik ID üretilemedi."), e);
        return std::nullopt;
    }
}

// Values compare as stored: a stored none differs from an empty text.
bool same_value(const QVariant& stored, const QVariant& wanted) {
    if (core::is_none(stored) || core::is_none(wanted))
        return core::is_none(stored) == core::is_none(wanted);
    return stored.toString() == wanted.toString();
}

bool differs_in_shared_fields(const sql::Row& copy, const QVariantMap& values) {
    return std::ranges::any_of(BookService::SHARED_METADATA_FIELDS, [&](const QString& field) {
        return !same_value(copy[field], values.value(field));
    });
}

// The other copies of the ISBN whose shared fields would change; copies already in agreement
// are left out so that the count names only the copies written.
QStringList copies_to_sync(DatabaseManager& db, const QString& secili_kitap_id, const QString& isbn_normal,
                           const QVariantMap& values) {
    QStringList ids;
    for (const sql::Row& copy : db.find_other_copies_of_isbn(secili_kitap_id, isbn_normal)) {
        if (differs_in_shared_fields(copy, values))
            ids << copy[u"kitap_id"].toString();
    }
    return ids;
}

ServiceResult saved(const QString& text, const QString& kitap_id, bool is_update, qint64 synced) {
    if (!text.startsWith(QStringLiteral("BASARILI")))
        return ServiceResult(false, text, result_code::DB_ERROR);
    QString message = text;
    if (synced != 0)
        message += QStringLiteral(" Aynı ISBN'e sahip ") + QString::number(synced) +
                   QStringLiteral(" kopyanın künye bilgileri de güncellendi.");
    return ServiceResult(true, message, result_code::OK,
                         {{extra_key::KITAP_ID, kitap_id},
                          {extra_key::IS_UPDATE, is_update},
                          {extra_key::SYNCED_COPY_COUNT, synced}});
}

ServiceResult add_copy(DatabaseManager& db, const BookForm& f) {
    const QString text = db.add_book(f.kitap_id, f.isbn, f.kitap_adi, f.yazar, f.yayinevi, f.baski_yili,
                                     f.kategori, f.cevirmen, f.sayfa_sayisi, f.dil, f.raf_no, f.kapak_url);
    return saved(text, f.kitap_id, false, 0);
}

// Writes the selected copy, and its catalogue fields to the other copies of its ISBN when asked
// and the ISBN keeps its normal form; never renames the copy, never passes on isbn or raf_no.
ServiceResult update_copy(DatabaseManager& db, const QString& secili_kitap_id, const BookForm& f, bool sync) {
    const std::optional<sql::Row> stored = db.find_book_by_id(secili_kitap_id);
    if (!stored)
        return ServiceResult(false, QStringLiteral("Güncellenecek kitap bulunamadı."),
                             result_code::NOT_FOUND);
    const QString old_normal = services::normalize_isbn((*stored)[u"isbn"]);
    QStringList copy_ids;
    if (sync && !old_normal.isEmpty() && old_normal == services::normalize_isbn(f.isbn))
        copy_ids = copies_to_sync(db, secili_kitap_id, old_normal, f.catalogue_values());
    const qint64 synced = db.update_book_and_sync_isbn_copies(
        secili_kitap_id, f.isbn, f.kitap_adi, f.yazar, f.yayinevi, f.baski_yili, f.kategori, f.cevirmen,
        f.sayfa_sayisi, f.dil, f.raf_no, f.kapak_url, copy_ids);
    return saved(book_updated, f.kitap_id, true, synced);
}

} // namespace

qint64 BookService::get_isbn_copy_count(const QString& kitap_id, const QVariant& isbn) {
    const QString wanted = services::normalize_isbn(isbn);
    if (wanted.isEmpty())
        return 0;
    return db.find_other_copies_of_isbn(kitap_id, wanted).size();
}

ServiceResult BookService::load_book_for_form(const QString& kitap_id) {
    const QString id = core::py_strip(kitap_id);
    if (id.isEmpty())
        return ServiceResult(false, QStringLiteral("Kitap ID giriniz."), result_code::MISSING_FIELDS);
    const std::optional<sql::Row> copy = db.find_book_by_id(id);
    if (!copy)
        return ServiceResult(false, QStringLiteral("Kitap bulunamadı."), result_code::NOT_FOUND);
    return ServiceResult(true, QStringLiteral("Kitap bulundu."), result_code::OK,
                         {{extra_key::KITAP, QVariant::fromValue(*copy)}});
}

ServiceResult BookService::save_book(const std::optional<QString>& secili_kitap_id, const QString& kitap_id,
                                     const QString& isbn, const QString& kitap_adi, const QString& yazar,
                                     const QString& yayinevi, const QString& baski_yili,
                                     const QString& kategori, const QString& cevirmen,
                                     const QString& sayfa_sayisi, const QString& dil, const QString& raf_no,
                                     const QVariant& kapak_url, const QString& demirbas_on_eki,
                                     bool sync_isbn_copies) {
    using core::py_strip;
    BookForm form{py_strip(kitap_id),     py_strip(isbn),       py_strip(kitap_adi), py_strip(yazar),
                  py_strip(yayinevi),     py_strip(baski_yili), py_strip(kategori),  py_strip(cevirmen),
                  py_strip(sayfa_sayisi), py_strip(dil),        py_strip(raf_no),    kapak_url};
    if (auto refused = number_refusal(form))
        return *refused;
    const bool is_update = secili_kitap_id.has_value();
    if (!is_update && form.kitap_id.isEmpty()) {
        const std::optional<QString> id = generated_id(db, py_strip(demirbas_on_eki));
        if (!id)
            return ServiceResult(false, QStringLiteral("Otomatik ID üretilemedi."),
                                 result_code::ID_GENERATION_ERROR);
        form.kitap_id = *id;
    }
    if (form.kitap_id.isEmpty() || form.isbn.isEmpty() || form.kitap_adi.isEmpty())
        return ServiceResult(false, QStringLiteral("Kitap ID, ISBN ve Kitap Adı zorunludur."),
                             result_code::MISSING_FIELDS);
    try {
        return is_update ? update_copy(db, *secili_kitap_id, form, sync_isbn_copies) : add_copy(db, form);
    } catch (const std::exception& e) {
        return database_failure(QStringLiteral("Veritabanı kayıt hatası."), e);
    }
}
