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

// The answer announces more than `max_bytes`: refused before its body is read. An announced
// size that is no number is left to the caller that reads it.
bool announces_more_than(const QNetworkReply& reply, qint64 max_bytes) {
    bool ok = false;
    const qint64 size = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && size > max_bytes;
}

HttpError too_large(qint64 max_bytes) {
    return HttpError(QStringLiteral("Yanıt boyut sınırını aştı (en çok %1 bayt).").arg(max_bytes));
}

// Why the client ended a request before the network did.
enum class Ending { none, interrupted, refused_redirect, past_deadline, too_large };

} // namespace

Client::Client(QUrl base_address, std::chrono::milliseconds timeout, AnswerLimits limits)
    : base_address_(std::move(base_address)), timeout_(timeout), limits_(limits) {}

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

int Client::finish(QNetworkReply& reply, const std::function<qint64()>& received,
                   const bool* halted_by_caller) const {
    QEventLoop loop;
    Ending ended = Ending::none;
    const auto end = [&](Ending why) {
        if (ended == Ending::none)
            ended = why;
        reply.abort();
    };
    QTimer interruption_check;
    QObject::connect(&interruption_check, &QTimer::timeout, &loop, [&] {
        if (QThread::currentThread()->isInterruptionRequested())
            end(Ending::interrupted);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { end(Ending::past_deadline); });
    // The announced size is judged as soon as the headers are in, and the body as it arrives,
    // so no more than the limit (and one network read) is ever held.
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (announces_more_than(reply, limits_.max_bytes))
            end(Ending::too_large);
    });
    QObject::connect(&reply, &QNetworkReply::readyRead, &loop, [&] {
        if (received() > limits_.max_bytes)
            end(Ending::too_large);
    });
    if (secure_only_)
        QObject::connect(&reply, &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
            if (is_secure_or_local(target))
                emit reply.redirectAllowed();
            else
                end(Ending::refused_redirect);
        });
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    interruption_check.start(interruption_poll_ms);
    deadline.start(limits_.deadline);
    if (!reply.isFinished())
        loop.exec();

    if (halted_by_caller && *halted_by_caller)
        return 0;
    switch (ended) {
    case Ending::interrupted:
        throw HttpError(QStringLiteral("İstek durduruldu."));
    case Ending::refused_redirect:
        throw HttpError(QStringLiteral("Güvenli olmayan yönlendirme reddedildi."));
    case Ending::past_deadline:
        throw HttpError(QStringLiteral("Süre sınırı aşıldı: yanıt ") +
                        QString::number(limits_.deadline.count()) +
                        QStringLiteral(" ms içinde tamamlanmadı."));
    case Ending::too_large:
        throw too_large(limits_.max_bytes);
    case Ending::none:
        break;
    }
    const QNetworkReply::NetworkError error = reply.error();
    // The transfer time-out aborts the request as a cancellation.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw HttpError(QStringLiteral("Zaman aşımı: ") + QString::number(timeout_.count()) +
                        QStringLiteral(" ms içinde yanıt gelmedi."));
    // Codes below 200 are failures of the connection, the TLS handshake or the proxy; above them
    // Qt names an answer's error status, which the caller judges. A redirection that ends in an
    // error was not followed (its target is no web address): its own empty answer is none.
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool unfollowed_redirection =
        error != QNetworkReply::NoError && status.toInt() >= 300 && status.toInt() < 400;
    if ((error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
        unfollowed_redirection || !status.isValid())
        throw HttpError(QStringLiteral("Bağlantı hatası: ") + error_name(error));
    return status.toInt();
}

Reply Client::send(const QString& address, const Headers& headers, const Sender& start) const {
    QNetworkAccessManager manager;
    QNetworkRequest request = request_for(address);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(start(manager, request));
    const int status = finish(*reply, [&reply] { return reply->bytesAvailable(); });
    return Reply{status, reply->readAll()};
}

bool Client::download(const QString& address, const DownloadSink& sink) const {
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(request_for(address)));
    bool started = false;
    bool stopped = false;
    qint64 delivered = 0;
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
                const qint64 announced = announced_size(*reply);
                if (announced > limits_.max_bytes)
                    throw too_large(limits_.max_bytes);
                started = true;
                sink.started(announced);
            }
            while (reply->bytesAvailable() > 0) {
                const QByteArray piece = reply->read(piece_size);
                // Nothing past the limit reaches the sink.
                if (delivered + piece.size() > limits_.max_bytes)
                    throw too_large(limits_.max_bytes);
                delivered += piece.size();
                if (!sink.piece(piece)) {
                    stopped = halted = true;
                    reply->abort();
                    return;
                }
            }
        } catch (...) {
            failure = std::current_exception();
            halted = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), pump);
    const auto received = [&] {
        return delivered + reply->bytesAvailable();
    };
    const int status = finish(*reply, received, &halted);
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
    const QString host = url.host();
    const bool local_host = host == QStringLiteral("localhost") || host == QStringLiteral("127.0.0.1") ||
                            host == QStringLiteral("::1");
    return url.scheme() == QStringLiteral("http") && local_host && url.userInfo().isEmpty();
}

void raise_for_status(const Reply& reply) {
    if (reply.status >= 400 && reply.status <= 599)
        throw HttpError(QStringLiteral("HTTP hata durumu: ") + QString::number(reply.status));
}

} // namespace platform::http
