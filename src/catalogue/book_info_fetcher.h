#pragma once

#include "catalogue/book_info.h"
#include "catalogue/master_catalog_client.h"
#include "catalogue/public_book_services.h"

#include <QString>
#include <QThread>

#include <memory>
#include <optional>

// The bibliographic lookup of one ISBN: the central catalogue first (a hit is taken unchanged and
// nobody else is asked), then the Open Library books endpoint and Google Books, and the Open
// Library search only when the books endpoint had nothing; the two public answers are merged.
// Started as a thread by the book form (one lookup, one signal), or used directly through
// _fetch_data by a caller on a worker thread of its own.
class BookInfoFetcher : public QThread {
    Q_OBJECT
public:
    BookInfoFetcher(QString isbn, QString api_key, QObject* parent = nullptr,
                    std::shared_ptr<const catalogue::MasterCatalogClient> master_client = nullptr,
                    catalogue::PublicBookServices services = catalogue::PublicBookServices());

    // The record of the first source that knows `isbn`, or nothing. Blocks for the network; an
    // exception of the catalogue client reaches the caller.
    std::optional<catalogue::BookInfo> _fetch_data(const QString& isbn) const;

    const QString isbn;
    const QString api_key;

signals:
    void infoFetched(const catalogue::BookInfo& data);
    void infoError(const QString& hata_mesaji);

protected:
    void run() override;

private:
    std::shared_ptr<const catalogue::MasterCatalogClient> master_client_;
    catalogue::PublicBookServices services_;
};
