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

// How much of one answer a request reads, and how long it may take as a whole (the time-out
// only bounds each wait for data, so a server sending a byte now and then would hold a request
// for ever). Past either the request is aborted and fails: nothing beyond `max_bytes` is kept.
struct AnswerLimits {
    qint64 max_bytes;
    std::chrono::milliseconds deadline;
};

// The limits of each kind of answer the program asks for, kept together so they are judged side
// by side: JSON lookups (the central catalogue, the public book services, the settings'
// connection test), cover pictures, the version feed and the installer (streamed to disk).
namespace limits {
inline constexpr qint64 mebibyte = 1024 * 1024;
inline constexpr AnswerLimits lookup_answer{4 * mebibyte, std::chrono::seconds(10)};
inline constexpr AnswerLimits cover_image{8 * mebibyte, std::chrono::seconds(20)};
inline constexpr AnswerLimits update_feed{256 * 1024, std::chrono::seconds(10)};
inline constexpr AnswerLimits installer{512 * mebibyte, std::chrono::hours(1)};
} // namespace limits

struct Reply {
    int status = 0;
    QByteArray body;
};

// What a streamed download hands its receiver: `started` once the answer's status is known to be
// a success, with the size the server announced (0 when it announced none); then `piece` for
// every piece of the body (at most `piece_size` bytes), which answers false to stop the download.
struct DownloadSink {
    std::function<void(qint64 announced_size)> started;
    std::function<bool(const QByteArray& piece)> piece;
};
inline constexpr qint64 piece_size = 8192;

// Whether a request may go to this address: https, or plain http to this machine by the exact
// names localhost, 127.0.0.1 or ::1 with no user part (a plain address of another host, or one that
// only looks local such as "http://localhost@elsewhere/", would let anyone on the way read or
// change the exchange).
bool is_secure_or_local(const QUrl& url);

class Client {
public:
    // `base_address` resolves relative addresses (tests point it at a local server); an absolute
    // address is used as it is. `timeout` is the longest wait without any progress; `limits`
    // bound every answer's size and the whole request's length.
    explicit Client(QUrl base_address = QUrl(),
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
                    AnswerLimits limits = limits::lookup_answer);

    // One GET with the given headers; answers whatever status the server sent. Throws HttpError
    // when there is no answer, or none within the limits (an answer announced or grown beyond
    // the size limit, a request past its deadline), or a redirection it could not follow. Stops early, with
    // an HttpError, once the calling QThread is asked to stop (QThread::requestInterruption).
    Reply get(const QString& address, const Headers& headers = {}) const;

    // One POST of a JSON body (sent with its content type); answers and fails as `get` does.
    Reply post_json(const QString& address, const QByteArray& json_body, const Headers& headers = {}) const;

    // Streams the body of a GET into `sink` (DownloadSink). Answers true when the whole body was
    // received, false when the sink stopped it. Throws HttpError as `get` does, for an error
    // status or an announced size that is no whole number or beyond the limit (all before
    // `started`), and for a body growing beyond the limit (before the piece that would cross
    // it); what the sink throws is passed on after the request was aborted.
    bool download(const QString& address, const DownloadSink& sink) const;

    // From now on every address, and every address a redirection leads to, must pass
    // is_secure_or_local; any other is refused with an HttpError.
    void require_secure_addresses() { secure_only_ = true; }

    QUrl resolve(const QString& address) const;

private:
    using Sender = std::function<QNetworkReply*(QNetworkAccessManager&, const QNetworkRequest&)>;
    Reply send(const QString& address, const Headers& headers, const Sender& start) const;

    QNetworkRequest request_for(const QString& address) const;
    // Waits for the reply while honouring the calling thread's interruption and the limits;
    // throws for no answer and answers the reply's status. `received` counts the body's bytes
    // so far. Once `halted_by_caller` is set the reply's end is the caller's business: nothing
    // is thrown.
    int finish(QNetworkReply& reply, const std::function<qint64()>& received,
               const bool* halted_by_caller = nullptr) const;

    QUrl base_address_;
    std::chrono::milliseconds timeout_;
    AnswerLimits limits_;
    bool secure_only_ = false;
};

// Throws HttpError for a status from 400 to 599.
void raise_for_status(const Reply& reply);

} // namespace platform::http
