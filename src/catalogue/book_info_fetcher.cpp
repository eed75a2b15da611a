/*
 * Turns one ISBN into one record by asking the sources in turn on the calling thread. When started
 * as a thread, run() emits either `infoFetched` or `infoError`, the latter for a book nobody knows
 * as well as for an exception.
 */
#include "catalogue/book_info_fetcher.h"

#include "catalogue/book_merge.h"
#include "core/app_error.h"
#include "core/app_log_channel.h"

BookInfoFetcher::BookInfoFetcher(QString isbn_, QString api_key_, QObject* parent,
                                 std::shared_ptr<const catalogue::MasterCatalogClient> master_client,
                                 catalogue::PublicBookServices services)
    : QThread(parent), isbn(std::move(isbn_)), api_key(std::move(api_key_)),
      master_client_(std::move(master_client)), services_(std::move(services)) {
    // Lets a BookInfo travel in a queued signal from this thread to a receiver living in another.
    qRegisterMetaType<catalogue::BookInfo>();
}

std::optional<catalogue::BookInfo> BookInfoFetcher::_fetch_data(const QString& asked_isbn) const {
    // A record without keys counts as a miss, like no record.
    if (master_client_)
        if (auto record = master_client_->lookup(asked_isbn); record && !record->keys().isEmpty())
            return record;
    catalogue::SourceBookInfo ol = services_.fetch_openlibrary_data(asked_isbn);
    // Asked even after an Open Library hit, because the merge may need its value for single
    // fields.
    const catalogue::SourceBookInfo gb = services_.fetch_googlebooks_data(asked_isbn, api_key);
    // The search answer replaces `ol` as a whole; if it finds nothing either, the merge works from
    // Google Books alone.
    if (!ol.found)
        ol = services_.fetch_openlibrary_search_data(asked_isbn);
    return catalogue::book_merge::merge_sources(ol, gb, asked_isbn);
}

void BookInfoFetcher::run() {
    try {
        if (const auto record = _fetch_data(isbn))
            emit infoFetched(*record);
        else
            emit infoError(QStringLiteral("Kitap bulunamadı."));
    } catch (const std::exception& e) {
        core::app_log_error(QStringLiteral("BookInfoFetcher hatası: ") + core::error_text(e), e);
        emit infoError(QStringLiteral("Hata: ") + core::error_text(e));
    }
}
