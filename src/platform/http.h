#pragma once

#include "core/app_error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// A small blocking HTTP client for worker threads (cover downloads, bibliographic lookups). Each
// request runs its own event loop on the calling thread, so a client is made and used on one
// thread. Certificates are checked as Qt checks them; nothing here ever ignores a TLS error.
// Error texts never hold the address: a query string may carry a user's key.
namespace platform::http {

// No answer: no connection, a time-out, an interruption of the calling thread, or an error
// status where the caller asked for a successful one.
class HttpError : public core::AppError {
public:
    using core::AppError::AppError;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Reply {
    int status = 0;
    QByteArray body;
};

class Client {
public:
    // `base_address` resolves relative addresses (tests point it at a local server); an absolute
    // address is used as it is. `timeout` is the longest wait without any progress.
    explicit Client(QUrl base_address = QUrl(),
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    // One GET with the given headers; answers whatever status the server sent. Throws HttpError
    // when there is no answer. Stops early, with an HttpError, once the calling QThread is asked
    // to stop (QThread::requestInterruption).
    Reply get(const QString& address, const Headers& headers = {}) const;

    // One POST of a JSON body (sent with its content type); answers and fails as `get` does.
    Reply post_json(const QString& address, const QByteArray& json_body, const Headers& headers = {}) const;

    QUrl resolve(const QString& address) const;

private:
    using Sender = std::function<QNetworkReply*(QNetworkAccessManager&, const QNetworkRequest&)>;
    Reply send(const QString& address, const Headers& headers, const Sender& start) const;

    QUrl base_address_;
    std::chrono::milliseconds timeout_;
};

// Throws HttpError for a status from 400 to 599.
void raise_for_status(const Reply& reply);

} // namespace platform::http
