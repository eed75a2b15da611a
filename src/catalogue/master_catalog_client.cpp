/*
 * Sends an ISBN to the central catalogue as JSON and maps a successful answer to a record.
 * `lookup` passes a chain of checks (address, HTTP status, JSON shape, the answer's own status and
 * source), and the first that fails ends it with nothing. What passes goes to record_of_hit, which
 * reads the members through member_text.
 */
#include "catalogue/master_catalog_client.h"

#include "core/text_rules.h"
#include "platform/http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace catalogue {

namespace {

const QByteArray user_agent = QByteArrayLiteral("Selvor-Revevariz-Desktop/1.6");
const QString master_source_label = QStringLiteral("Selvor Master Künye");

// The one text rule of the catalogue's members: missing, null, "", false and 0 give the empty
// text; anything else its ordinary text, without surrounding blanks.
QString member_text(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return core::py_strip(value.toString());
    case QJsonValue::Double:
        // Seventeen digits keep a double exact, and whole numbers still print plainly: 240 gives
        // "240".
        return value.toDouble() == 0 ? QString() : core::py_strip(QString::number(value.toDouble(), 'g', 17));
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("True") : QString();
    case QJsonValue::Array:
        // Lists and objects are not rejected but kept as compact JSON, so an empty list gives "[]"
        // and not the empty text.
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        // Null and missing members arrive here.
        return QString();
    }
}

// Sets the eight keys of a merged public record plus `dil` and `kaynak`, whatever the answer
// lacks, so a hit always has keys and BookInfoFetcher accepts it.
BookInfo record_of_hit(const QJsonObject& answer, const QString& asked_isbn) {
    const QString answered_isbn = member_text(answer.value(QStringLiteral("isbn")));
    BookInfo record;
    record.set(QStringLiteral("kitap_adi"), member_text(answer.value(QStringLiteral("kitap_adi"))));
    record.set(QStringLiteral("yazar"), member_text(answer.value(QStringLiteral("yazar"))));
    record.set(QStringLiteral("yayinevi"), member_text(answer.value(QStringLiteral("yayinevi"))));
    // The year and, further down, the cover are not read from the answer; they are set empty so
    // that their keys exist.
    record.set(QStringLiteral("baski_yili"), QString());
    record.set(QStringLiteral("kategori_str"), member_text(answer.value(QStringLiteral("kategori"))));
    record.set(QStringLiteral("sayfa_sayisi"), member_text(answer.value(QStringLiteral("sayfa_sayisi"))));
    record.set(QStringLiteral("dil"), member_text(answer.value(QStringLiteral("dil"))));
    record.set(QStringLiteral("kapak_url"), QString());
    // Prefers the ISBN the catalogue answered; the one asked for fills in when that member is
    // empty.
    record.set(QStringLiteral("isbn"), answered_isbn.isEmpty() ? core::py_strip(asked_isbn) : answered_isbn);
    record.set(QStringLiteral("kaynak"), master_source_label);
    return record;
}

} // namespace

const QString MasterCatalogClient::DEFAULT_API_URL =
    QStringLiteral("https://katalog.selvor.invalid/api/desktop/master-kunye/");

// The address is trimmed before the test, so one made of blanks also selects the default.
MasterCatalogClient::MasterCatalogClient(const QString& address, std::chrono::milliseconds timeout_)
    : api_url(core::py_strip(address).isEmpty() ? DEFAULT_API_URL : core::py_strip(address)),
      timeout(timeout_) {}

bool MasterCatalogClient::is_configured() const {
    // Strict parsing makes a malformed address invalid instead of having QUrl repair it.
    return platform::http::is_secure_or_local(QUrl(api_url, QUrl::StrictMode));
}

std::optional<BookInfo> MasterCatalogClient::lookup(const QString& isbn) const {
    // Tested before the request is built, so nothing is sent to an address that is not accepted.
    if (!is_configured())
        return std::nullopt;
    try {
        const QJsonObject request{{QStringLiteral("isbn"), core::py_strip(isbn)}};
        const platform::http::Reply reply =
            platform::http::Client(QUrl(), timeout, platform::http::limits::lookup_answer)
                .post_json(api_url, QJsonDocument(request).toJson(QJsonDocument::Compact),
                           {{"User-Agent", user_agent}});
        if (reply.status != 200)
            return std::nullopt;
        // Unparsable text gives a null document, which the isObject test turns away as well.
        const QJsonDocument document = QJsonDocument::fromJson(reply.body);
        if (!document.isObject())
            return std::nullopt;
        const QJsonObject answer = document.object();
        // Values are compared with their type: a missing member or a number differs from the text
        // and counts as no hit.
        if (answer.value(QStringLiteral("status")) != QJsonValue(QStringLiteral("success")) ||
            answer.value(QStringLiteral("source")) != QJsonValue(QStringLiteral("master")))
            return std::nullopt;
        return record_of_hit(answer, isbn);
    } catch (const std::exception&) {
        // No connection, a time-out or an unusable address: the public services are asked next.
        return std::nullopt;
    }
}

} // namespace catalogue
