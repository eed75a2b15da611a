#include "platform/http.h"

#include <QEventLoop>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace platform::http {

namespace {

// How often a waiting request looks whether its thread was asked to stop.
constexpr int interruption_poll_ms = 50;

// The error's name, which unlike Qt's error text never repeats the address.
QString error_name(QNetworkReply::NetworkError error) {
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return name ? QString::fromLatin1(name) : QString::number(int(error));
}

} // namespace

Client::Client(QUrl base_address, std::chrono::milliseconds timeout)
    : base_address_(std::move(base_address)), timeout_(timeout) {}

QUrl Client::resolve(const QString& address) const {
    const QUrl url(address);
    return base_address_.isEmpty() ? url : base_address_.resolved(url);
}

Reply Client::get(const QString& address, const Headers& headers) const {
    return send(address, headers, [](QNetworkAccessManager& manager, const QNetworkRequest& request) {
        return manager.get(request);
    });
}

Reply Client::post_json(const QString& address, const QByteArray& json_body, const Headers& headers) const {
    Headers with_type = headers;
    with_type.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    return send(address, with_type,
                [&json_body](QNetworkAccessManager& manager, const QNetworkRequest& request) {
                    return manager.post(request, json_body);
                });
}

Reply Client::send(const QString& address, const Headers& headers, const Sender& start) const {
    QNetworkAccessManager manager;
    QNetworkRequest request(resolve(address));
    request.setTransferTimeout(int(timeout_.count()));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(start(manager, request));

    QEventLoop loop;
    bool interrupted = false;
    QTimer interruption_check;
    QObject::connect(&interruption_check, &QTimer::timeout, &loop, [&] {
        if (QThread::currentThread()->isInterruptionRequested()) {
            interrupted = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    interruption_check.start(interruption_poll_ms);
    if (!reply->isFinished())
        loop.exec();

    if (interrupted)
        throw HttpError(QStringLiteral("İstek durduruldu."));
    const QNetworkReply::NetworkError error = reply->error();
    // The transfer time-out aborts the request as a cancellation.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw HttpError(QStringLiteral("Zaman aşımı: ") + QString::number(timeout_.count()) +
                        QStringLiteral(" ms içinde yanıt gelmedi."));
    // Codes below 200 are failures of the connection, the TLS handshake or the proxy; above
    // them Qt names an answer's error status, which the caller judges.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if ((error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) || !status.isValid())
        throw HttpError(QStringLiteral("Bağlantı hatası: ") + error_name(error));
    return Reply{status.toInt(), reply->readAll()};
}

void raise_for_status(const Reply& reply) {
    if (reply.status >= 400 && reply.status <= 599)
        throw HttpError(QStringLiteral("HTTP hata durumu: ") + QString::number(reply.status));
}

} // namespace platform::http
