#include "platform/http.h"

#include <QEventLoop>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <exception>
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

// The Content-Length header as a whole number; 0 when absent.
qint64 announced_size(const QNetworkReply& reply) {
    if (!reply.hasRawHeader("Content-Length"))
        return 0;
    bool ok = false;
    const qint64 size = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    if (!ok || size < 0)
        throw HttpError(QStringLiteral("Geçersiz Content-Length başlığı."));
    return size;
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

QNetworkRequest Client::request_for(const QString& address) const {
    const QUrl url = resolve(address);
    if (secure_only_ && !is_secure_or_local(url))
        throw HttpError(QStringLiteral("Güvenli olmayan adres reddedildi."));
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout_.count()));
    // Each redirection is judged below before it is followed.
    if (secure_only_)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
    return request;
}

int Client::finish(QNetworkReply& reply, const bool* halted_by_caller) const {
    QEventLoop loop;
    bool interrupted = false;
    bool refused_redirect = false;
    QTimer interruption_check;
    QObject::connect(&interruption_check, &QTimer::timeout, &loop, [&] {
        if (QThread::currentThread()->isInterruptionRequested()) {
            interrupted = true;
            reply.abort();
        }
    });
    if (secure_only_)
        QObject::connect(&reply, &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
            if (is_secure_or_local(target)) {
                emit reply.redirectAllowed();
            } else {
                refused_redirect = true;
                reply.abort();
            }
        });
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    interruption_check.start(interruption_poll_ms);
    if (!reply.isFinished())
        loop.exec();

    if (halted_by_caller && *halted_by_caller)
        return 0;
    if (interrupted)
        throw HttpError(QStringLiteral("İstek durduruldu."));
    if (refused_redirect)
        throw HttpError(QStringLiteral("Güvenli olmayan yönlendirme reddedildi."));
    const QNetworkReply::NetworkError error = reply.error();
    // The transfer time-out aborts the request as a cancellation.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw HttpError(QStringLiteral("Zaman aşımı: ") + QString::number(timeout_.count()) +
                        QStringLiteral(" ms içinde yanıt gelmedi."));
    // Codes below 200 are failures of the connection, the TLS handshake or the proxy; above
    // them Qt names an answer's error status, which the caller judges.
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if ((error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) || !status.isValid())
        throw HttpError(QStringLiteral("Bağlantı hatası: ") + error_name(error));
    return status.toInt();
}

Reply Client::send(const QString& address, const Headers& headers, const Sender& start) const {
    QNetworkAccessManager manager;
    QNetworkRequest request = request_for(address);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(start(manager, request));
    const int status = finish(*reply);
    return Reply{status, reply->readAll()};
}

bool Client::download(const QString& address, const DownloadSink& sink) const {
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(request_for(address)));
    bool started = false;
    bool stopped = false;
    std::exception_ptr failure;
    bool halted = false;
    // Hands over what has arrived once the status is known to be a success; nothing may be
    // thrown through the event loop, so a failure is kept and thrown after it.
    const auto pump = [&] {
        if (halted)
            return;
        try {
            if (!started) {
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                if (!status.isValid() || status.toInt() >= 400)
                    return;
                started = true;
                sink.started(announced_size(*reply));
            }
            while (reply->bytesAvailable() > 0)
                if (!sink.piece(reply->read(piece_size))) {
                    stopped = halted = true;
                    reply->abort();
                    return;
                }
        } catch (...) {
            failure = std::current_exception();
            halted = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), pump);
    const int status = finish(*reply, &halted);
    if (!halted) {
        raise_for_status(Reply{status, {}});
        pump(); // what arrived with the end, and the start of an empty body
    }
    if (failure)
        std::rethrow_exception(failure);
    return !stopped;
}

bool is_secure_or_local(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    const bool local_host =
        url.host() == QStringLiteral("localhost") || url.host() == QStringLiteral("127.0.0.1");
    return url.scheme() == QStringLiteral("http") && local_host && url.userInfo().isEmpty();
}

void raise_for_status(const Reply& reply) {
    if (reply.status >= 400 && reply.status <= 599)
        throw HttpError(QStringLiteral("HTTP hata durumu: ") + QString::number(reply.status));
}

} // namespace platform::http
