/*
 * Asks Open Library and Google Books over HTTP and maps their differing JSON to SourceBookInfo.
 * The fetch methods share one path: build an address with `endpoint`, load it through get_json,
 * then read the fields with json_fields. Failures of the request come back from get_json as
 * nothing, while unexpected shapes throw and are caught in the fetch method. Either way the caller
 * receives a record with `found` false, so one failing service does not stop the lookup.
 */
#include "catalogue/public_book_services.h"

#include "catalogue/json_fields.h"
#include "core/text_rules.h"
#include "platform/http.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace catalogue {

namespace fields = json_fields;

namespace {

// Percent-encodes a query value whole, so that "&", "=", "+" or "#" in what was typed or in a key
// stay inside their value.
QString encoded(const QString& value) {
    // The colon is exempt, so "ISBN:978" keeps its form, while "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(value, ":"));
}

// The values are encoded before they enter QUrlQuery, which would leave a "+" as it stands.
QUrl endpoint(const QString& host, const QString& path, const QList<QPair<QString, QString>>& query) {
    QUrl url(host);
    url.setPath(path);
    QUrlQuery items;
    for (const auto& [key, value] : query)
        items.addQueryItem(key, encoded(value));
    url.setQuery(items);
    return url;
}

// The books endpoint's joining of name objects: names present and not empty, each trimmed.
QString joined_names(const QJsonArray& entries) {
    QStringList names;
    for (const QJsonValue& entry : entries) {
        // An entry that is not an object throws, which discards the whole answer of the source and
        // not just this name.
        const QJsonValue name = fields::as_object(entry).value(QStringLiteral("name"));
        if (name.isUndefined() || name.isNull())
            continue;
        // Wrapping the name in a one-entry list reuses the conversion of `texts`, so a numeric
        // name is accepted too.
        const QString text = fields::texts(QJsonArray{name}).constFirst();
        if (!text.isEmpty())
            names << core::py_strip(text);
    }
    return names.join(QStringLiteral(", "));
}

QString search_year(const QJsonObject& book) {
    const QJsonValue first = book.value(QStringLiteral("first_publish_year"));
    // Zero and the empty text count as missing, so they do not hide a usable year in the list
    // below.
    const bool first_usable =
        !first.isUndefined() && !first.isNull() && first != QJsonValue(0) && first != QJsonValue(QString());
    if (first_usable)
        return fields::text(book, QStringLiteral("first_publish_year"));
    const QJsonArray years = fields::list(book, QStringLiteral("publish_year"));
    // Takes the first entry in the order given, not the earliest year: 2004, 1999 gives "2004".
    return years.isEmpty() ? QString() : fields::texts(QJsonArray{years.first()}).constFirst();
}

QString first_year_of_date(const QString& date) {
    // "1998" passes unchanged and "1998-05-01" is cut to "1998". A longer date without a hyphen,
    // such as "May 1998", also stays whole.
    if (date.isEmpty() || date.size() <= 4)
        return date;
    return date.section(u'-', 0, 0);
}

} // namespace

PublicBookServices::PublicBookServices(PublicServiceHosts hosts, std::chrono::milliseconds timeout,
                                       platform::http::AnswerLimits limits)
    : hosts_(std::move(hosts)), timeout_(timeout), limits_(limits) {}

// The key travels in the address itself, so a request that carries one is bound to secure
// addresses. The rule is set on the client before it is handed out.
platform::http::Client PublicBookServices::client_for_key(const QString& api_key) const {
    platform::http::Client client(QUrl(), timeout_, limits_);
    if (!api_key.isEmpty())
        client.require_secure_addresses();
    return client;
}

// Built from the ISBN without asking the server, so having an address does not mean that a cover
// exists.
QString PublicBookServices::cover_address(const QString& isbn) const {
    return hosts_.open_library_covers + QStringLiteral("/b/isbn/") +
           QString::fromLatin1(QUrl::toPercentEncoding(isbn)) + QStringLiteral("-L.jpg");
}

// A status from 400 up, unparsable text and an exception all give the same empty answer. Valid
// JSON that is not an object does pass; its object() is then empty, and the fetch methods find
// none of their members in it.
std::optional<QJsonDocument> PublicBookServices::get_json(const QUrl& url, const QString& api_key) const {
    try {
        const platform::http::Reply reply = client_for_key(api_key).get(url.toString());
        if (reply.status >= 400)
            return std::nullopt;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
        return document;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QUrl PublicBookServices::openlibrary_books_address(const QString& isbn) const {
    // The answer is keyed by this same "ISBN:" text, so it must match `book_key` in
    // fetch_openlibrary_data.
    return endpoint(hosts_.open_library, QStringLiteral("/api/books"),
                    {{QStringLiteral("bibkeys"), QStringLiteral("ISBN:") + isbn},
                     {QStringLiteral("format"), QStringLiteral("json")},
                     {QStringLiteral("jscmd"), QStringLiteral("data")}});
}

QUrl PublicBookServices::googlebooks_volumes_address(const QString& isbn, const QString& api_key) const {
    QList<QPair<QString, QString>> query{{QStringLiteral("q"), QStringLiteral("isbn:") + isbn}};
    // Without a key the parameter is left out altogether instead of being sent empty.
    if (!api_key.isEmpty())
        query.append({QStringLiteral("key"), api_key});
    return endpoint(hosts_.google_books, QStringLiteral("/books/v1/volumes"), query);
}

SourceBookInfo PublicBookServices::fetch_openlibrary_data(const QString& isbn) const {
    const QString book_key = QStringLiteral("ISBN:") + isbn;
    const auto answer = get_json(openlibrary_books_address(isbn));
    try {
        // An answer that lacks the key means the ISBN is unknown, which is no error.
        if (!answer || !answer->object().contains(book_key))
            return {};
        const QJsonObject book = fields::as_object(answer->object().value(book_key));
        SourceBookInfo info;
        // Set before the fields are read; if one of them throws, the catch returns a fresh record,
        // so a half-filled one never gets out.
        info.found = true;
        info.title = fields::text(book, QStringLiteral("title"));
        info.authors = joined_names(fields::list(book, QStringLiteral("authors")));
        info.publisher = joined_names(fields::list(book, QStringLiteral("publishers")));
        info.publish_date = fields::text(book, QStringLiteral("publish_date"));
        info.pages = fields::text(book, QStringLiteral("number_of_pages"));
        for (const QJsonValue& subject : fields::list(book, QStringLiteral("subjects")))
            if (const QString name =
                    core::py_strip(fields::text(fields::as_object(subject), QStringLiteral("name")));
                !name.isEmpty())
                info.categories << name;
        info.cover_url = cover_address(isbn);
        return info;
    } catch (const std::exception&) {
        return {};
    }
}

SourceBookInfo PublicBookServices::fetch_openlibrary_search_data(const QString& isbn) const {
    const auto answer =
        get_json(endpoint(hosts_.open_library, QStringLiteral("/search.json"),
                          {{QStringLiteral("isbn"), isbn}, {QStringLiteral("limit"), QStringLiteral("1")}}));
    try {
        if (!answer)
            return {};
        // A missing `docs` gives an empty list and is treated like a search without results.
        const QJsonArray docs = fields::list(answer->object(), QStringLiteral("docs"));
        if (docs.isEmpty())
            return {};
        const QJsonObject book = fields::as_object(docs.first());
        SourceBookInfo info;
        info.found = true;
        info.title = core::py_strip(fields::text(book, QStringLiteral("title")));
        info.authors = core::py_strip(
            fields::texts(fields::list(book, QStringLiteral("author_name"))).join(QStringLiteral(", ")));
        // Keeps the first three publishers, since they are joined into a single field.
        info.publisher = core::py_strip(fields::texts(fields::list(book, QStringLiteral("publisher")))
                                            .mid(0, 3)
                                            .join(QStringLiteral(", ")));
        info.publish_date = search_year(book);
        // The cut to eight comes before the blank test, so eight subjects with one blank among
        // them leave seven. A subject that is neither text nor number throws even beyond the
        // eighth, because the whole list is converted first.
        for (const QString& subject : fields::texts(fields::list(book, QStringLiteral("subject"))).mid(0, 8))
            if (!core::py_strip(subject).isEmpty())
                info.categories << core::py_strip(subject);
        info.cover_url = cover_address(isbn);
        return info;
    } catch (const std::exception&) {
        return {};
    }
}

SourceBookInfo PublicBookServices::fetch_googlebooks_data(const QString& isbn, const QString& api_key) const {
    const auto answer = get_json(googlebooks_volumes_address(isbn, api_key), api_key);
    try {
        if (!answer)
            return {};
        const QJsonObject root = answer->object();
        const QJsonValue total = root.value(QStringLiteral("totalItems"));
        // A `totalItems` that is missing or not a number reads as 0 and so counts as no hit.
        if (total.toDouble(0) <= 0 || !root.contains(QStringLiteral("items")))
            return {};
        const QJsonArray items = fields::list(root, QStringLiteral("items"));
        // With an empty `items`, at(0) gives an undefined value and as_object throws, which ends
        // as nothing found. A missing `volumeInfo` gives an empty object instead, hence a found
        // record with empty fields.
        const QJsonObject book = fields::object(fields::as_object(items.at(0)), QStringLiteral("volumeInfo"));
        SourceBookInfo info;
        info.found = true;
        info.publish_date = first_year_of_date(fields::text(book, QStringLiteral("publishedDate")));
        info.cover_url =
            fields::text(fields::object(book, QStringLiteral("imageLinks")), QStringLiteral("thumbnail"));
        // Done here because clean_cover_url passes a Google Books address on without changing its
        // scheme.
        if (info.cover_url.startsWith(QStringLiteral("http://")))
            info.cover_url.replace(0, 7, QStringLiteral("https://"));
        info.title = fields::text(book, QStringLiteral("title"));
        info.authors =
            fields::texts(fields::list(book, QStringLiteral("authors"))).join(QStringLiteral(", "));
        info.publisher = fields::text(book, QStringLiteral("publisher"));
        // The page count may be a JSON number: 240 becomes "240".
        info.pages = fields::text(book, QStringLiteral("pageCount"));
        info.categories = fields::texts(fields::list(book, QStringLiteral("categories")));
        return info;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace catalogue
