#include "app/update/guncelleme_ajan.h"

#include "core/py_text.h"
#include "platform/http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <chrono>
#include <optional>

namespace {

constexpr std::chrono::milliseconds feed_timeout{3000};
const QByteArray user_agent = QByteArrayLiteral("Selvor-Revevariz/1.6.0");

// The numbers of a dotted version, or none when a part is no whole number.
std::optional<QList<qint64>> version_numbers(const QString& version) {
    QList<qint64> numbers;
    for (const QString& part : version.split(u'.')) {
        const std::optional<qint64> number = core::py_int(part);
        if (!number)
            return std::nullopt;
        numbers << *number;
    }
    return numbers;
}

QJsonObject feed_object(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(body);
    if (decoder.hasError())
        throw core::AppError(QStringLiteral("Sürüm bilgisi UTF-8 değil."));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw core::AppError(QStringLiteral("Sürüm bilgisi okunamadı."));
    return document.object();
}

} // namespace

GuncellemeAjan::GuncellemeAjan(QString mevcut, QString url, bool manual, QObject* parent)
    : QThread(parent), mevcut_surum(std::move(mevcut)), istihbarat_url(std::move(url)), is_manual(manual) {}

int GuncellemeAjan::surum_karsilastir(const QString& first, const QString& second) {
    const auto a = version_numbers(first);
    const auto b = version_numbers(second);
    if (!a || !b)
        return 0;
    for (qsizetype i = 0; i < std::min(a->size(), b->size()); ++i)
        if (a->at(i) != b->at(i))
            return a->at(i) > b->at(i) ? 1 : -1;
    return a->size() == b->size() ? 0 : (a->size() > b->size() ? 1 : -1);
}

bool GuncellemeAjan::is_plain_version(const QString& version) {
    static const QRegularExpression plain(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return plain.match(version).hasMatch();
}

void GuncellemeAjan::run() {
    try {
        check_feed();
    } catch (const std::exception&) {
        // The failure's own text may name the address; the user gets the fixed explanation.
        if (is_manual)
            emit hata_olustu(connection_failure);
    }
}

void GuncellemeAjan::check_feed() {
    platform::http::Client client(QUrl(), feed_timeout, platform::http::limits::update_feed);
    client.require_secure_addresses();
    const platform::http::Reply reply = client.get(istihbarat_url, {{"User-Agent", user_agent}});
    platform::http::raise_for_status(reply);
    const QJsonObject feed = feed_object(reply.body);
    const QJsonValue latest = feed.value(QStringLiteral("latest_version"));
    // A version that is not text is unreadable and never newer.
    if (surum_karsilastir(latest.isString() ? latest.toString() : QString(), mevcut_surum) <= 0) {
        if (is_manual)
            emit guncel_zaten();
        return;
    }
    // A newer version offered without an installer address, or under a version text that could
    // not safely name the installer's file, cannot be installed: the check has failed.
    const QJsonValue address = feed.value(QStringLiteral("download_url"));
    if (!address.isString() || !is_plain_version(latest.toString()))
        throw core::AppError(QStringLiteral("Sürüm bilgisi eksik."));
    emit guncelleme_bulundu(latest.toString(), address.toString(),
                            feed.value(QStringLiteral("release_notes")).toString(),
                            feed.value(QStringLiteral("mandatory_update")).toBool(false));
}
