#include "catalogue/service_check.h"

#include "platform/http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace catalogue {

namespace {

const QString sample_isbn = QStringLiteral("9780140328721");

bool is_success(int status) {
    return status >= 200 && status < 300;
}

// Open Library knew the sample book: a successful answer whose JSON is not empty.
bool open_library_answers(const PublicBookServices& services) {
    try {
        const auto reply = services.client_for_key(QString()).get(
            services.openlibrary_books_address(sample_isbn).toString());
        if (!is_success(reply.status))
            return false;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body);
        return document.isObject() ? !document.object().isEmpty() : !document.array().isEmpty();
    } catch (const platform::http::HttpError&) {
        return false;
    }
}

// The service's own explanation inside an error object, when it gives one.
QString error_message(const QJsonObject& root) {
    const QJsonValue error = root.value(QStringLiteral("error"));
    const QString message = error.toObject().value(QStringLiteral("message")).toString();
    return message.isEmpty() ? error.toString() : message;
}

// Why Google Books refused the key, or nothing when it answered a volumes search: only a
// successful status with a numeric "totalItems" and no "error" counts, so a refused key is never
// reported as working.
std::optional<QString> google_books_failure(const PublicBookServices& services, const QString& key) {
    platform::http::Reply reply;
    try {
        reply = services.client_for_key(key).get(
            services.googlebooks_volumes_address(sample_isbn, key).toString());
    } catch (const platform::http::HttpError& error) {
        return QString::fromUtf8(error.what());
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    const QJsonObject root = document.object();
    const QString message = error_message(root);
    if (!is_success(reply.status))
        return QStringLiteral("HTTP %1").arg(reply.status) +
               (message.isEmpty() ? QString() : QStringLiteral(": ") + message);
    if (root.contains(QStringLiteral("error")))
        return message.isEmpty() ? QStringLiteral("Servis hata bildirdi") : message;
    const QJsonValue total = root.value(QStringLiteral("totalItems"));
    if (!document.isObject() || !total.isDouble())
        return QStringLiteral("Beklenmeyen yanıt");
    if (total.toDouble() < 0)
        return QString();
    return std::nullopt;
}

// A service may quote the request back; the key must not reach the screen that way.
QString without_key(QString text, const QString& key) {
    text.replace(key, QStringLiteral("***"));
    return text.replace(QString::fromLatin1(QUrl::toPercentEncoding(key)), QStringLiteral("***"));
}

} // namespace

ServiceCheck check_public_services(const PublicServiceHosts& hosts, const QString& google_key,
                                   std::chrono::milliseconds timeout) {
    const PublicBookServices services(hosts, timeout);
    ServiceCheck check;
    check.open_library_reached = open_library_answers(services);
    const QString key = google_key.trimmed();
    if (key.isEmpty())
        return check;
    check.google_asked = true;
    if (auto failure = google_books_failure(services, key))
        check.google_failure = without_key(*failure, key);
    return check;
}

QString service_check_report(const ServiceCheck& check) {
    const QString first =
        QStringLiteral("OpenLibrary: ") +
        (check.open_library_reached ? QStringLiteral("Başarılı") : QStringLiteral("Başarısız"));
    QString second;
    if (!check.google_asked)
        second = QStringLiteral("Google Books: Anahtar Yok");
    else if (!check.google_failure)
        second = QStringLiteral("Google Books: Başarılı");
    else
        second = QStringLiteral("Google Books: Başarısız (") + *check.google_failure + QStringLiteral(")");
    return first + QStringLiteral("\n") + second;
}

} // namespace catalogue
