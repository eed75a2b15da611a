#pragma once

#include "catalogue/book_info.h"
#include "platform/http.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QJsonDocument;

namespace catalogue {

// Where the public services are: scheme and host of each, settable so that tests point them at a
// local server. The defaults are the public services.
struct PublicServiceHosts {
    QString open_library = QStringLiteral("https://openlibrary.org");
    QString open_library_covers = QStringLiteral("https://covers.openlibrary.org");
    QString google_books = QStringLiteral("https://www.googleapis.com");
};

// The Open Library books and search endpoints and the Google Books volumes endpoint, each asked
// with one GET and mapped to a SourceBookInfo. Every failure (no answer, a time-out, a status of
// 400 or more, a body that is no JSON or of another shape, an answer beyond its limits) is a
// record with nothing found; nothing is logged or retried. Values put into an address are
// percent-encoded. The Google Books key only travels where is_secure_or_local allows: a volumes
// host of plain http elsewhere is not asked at all while a key is set.
class PublicBookServices {
public:
    static constexpr std::chrono::milliseconds default_timeout{3000};

    explicit PublicBookServices(PublicServiceHosts hosts = {},
                                std::chrono::milliseconds timeout = default_timeout,
                                platform::http::AnswerLimits limits = platform::http::limits::lookup_answer);

    SourceBookInfo fetch_openlibrary_data(const QString& isbn) const;
    SourceBookInfo fetch_openlibrary_search_data(const QString& isbn) const;
    SourceBookInfo fetch_googlebooks_data(const QString& isbn, const QString& api_key) const;
    // The large Open Library cover of an ISBN; built, never asked whether it exists.
    QString cover_address(const QString& isbn) const;
    // The addresses the books and volumes lookups ask (the settings' connection test asks the same).
    QUrl openlibrary_books_address(const QString& isbn) const;
    QUrl googlebooks_volumes_address(const QString& isbn, const QString& api_key) const;
    // The client for these services' requests; one for a request carrying `api_key` accepts only
    // addresses (and redirections) that keep it from being read on the way.
    platform::http::Client client_for_key(const QString& api_key) const;

private:
    // The JSON answer of a GET, or nothing on any failure.
    std::optional<QJsonDocument> get_json(const QUrl& url, const QString& api_key = QString()) const;

    PublicServiceHosts hosts_;
    std::chrono::milliseconds timeout_;
    platform::http::AnswerLimits limits_;
};

} // namespace catalogue
