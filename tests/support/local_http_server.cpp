/*
 * Accepts connections, gathers each request until it is complete, records it and sends the answer
 * routed for its target. Everything runs on signals and timers of one event loop, so no locking is
 * needed. Partial input lives in properties of its socket, while the last headers, method and body
 * are shared and overwritten by each complete request. An answer may be delayed, dripped, or
 * parked in held_ until release_held() finishes it.
 */
#include "support/local_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace test {

namespace {

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Other codes still get a well-formed status line.
        return "Status";
    }
}

} // namespace

LocalHttpServer::LocalHttpServer(const QHostAddress& address) {
    // Port 0 lets the system choose a free port, which url() then reports.
    server_.listen(address, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection())
            serve(socket);
    });
}

void LocalHttpServer::route(const QString& path, const Answer& answer) {
    // A second route for the same path replaces the first.
    routes_.insert(path, answer);
}

void LocalHttpServer::release_held() {
    // The list is emptied before writing, so no remainder is sent twice. A client that has already
    // gone leaves a null pointer and is skipped.
    for (const auto& [socket, rest] : std::exchange(held_, {}))
        if (socket) {
            socket->write(rest);
            socket->disconnectFromHost();
        }
}

QString LocalHttpServer::url(const QString& path) const {
    return QStringLiteral("http://") + server_.serverAddress().toString() + u':' +
           QString::number(server_.serverPort()) + path;
}

void LocalHttpServer::serve(QTcpSocket* socket) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // The request's head (its line and headers) is read up to the empty line that ends it, then
    // the body its Content-Length announces.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // A request may arrive in several pieces, so each signal appends to what this connection
        // has sent so far, body included.
        QByteArray received = socket->property("head").toByteArray() + socket->readAll();
        socket->setProperty("head", received);
        const qsizetype head_end = received.indexOf("\r\n\r\n");
        // Once answered, further bytes on the connection are ignored.
        if (socket->property("answered").toBool() || head_end < 0)
            return;
        QList<QByteArray> lines = received.left(head_end).split('\n');
        const QList<QByteArray> request_line = lines.takeFirst().trimmed().split(' ');
        // Names are stored in lower case to match the lookup in last_header(). A repeated header
        // keeps its last value.
        QHash<QByteArray, QByteArray> headers;
        for (const QByteArray& line : lines)
            if (const qsizetype colon = line.indexOf(':'); colon > 0)
                headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        const QByteArray body = received.mid(head_end + 4);
        // With Content-Length 5 and only three body bytes received, this waits for the next
        // signal. A missing header counts as 0.
        if (body.size() < headers.value("content-length", "0").toLongLong())
            return;
        socket->setProperty("answered", true);
        last_headers_ = headers;
        last_body_ = body;
        last_method_ = request_line.value(0);
        const QString target = request_line.size() > 1 ? QString::fromUtf8(request_line[1]) : QString();
        requests_ << target;
        answer(socket, target);
    });
}

void LocalHttpServer::answer(QTcpSocket* socket, const QString& target) {
    // "/a?x=1" is looked up whole first, then as "/a", so a route with a query wins over the plain
    // path.
    Answer canned{404, "text/plain", "not found"};
    if (routes_.contains(target))
        canned = routes_.value(target);
    else if (routes_.contains(target.section(u'?', 0, 0)))
        canned = routes_.value(target.section(u'?', 0, 0));
    if (canned.never)
        return;
    // The client may disconnect during the delay, which deletes the socket. The answer is captured
    // by value, so later route() calls do not alter it.
    const QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(canned.delay_ms, this, [this, guarded, canned] {
        if (!guarded)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(canned.status) + ' ' + reason(canned.status) +
                          "\r\nContent-Type: " + canned.content_type;
        if (canned.chunked)
            head += "\r\nTransfer-Encoding: chunked";
        else if (canned.announce_length)
            head += "\r\nContent-Length: " +
                    QByteArray::number(canned.announced >= 0 ? canned.announced : canned.body.size());
        if (!canned.location.isEmpty())
            head += "\r\nLocation: " + canned.location;
        head += "\r\nConnection: close\r\n\r\n";
        // The head goes out with the first held_after bytes, and 0 sends the head alone. This
        // branch bypasses send_body(), so drip_ms has no effect here.
        if (canned.held_after >= 0) {
            guarded->write(head + canned.body.left(canned.held_after));
            held_.append({guarded, canned.body.mid(canned.held_after)});
            return;
        }
        guarded->write(head);
        send_body(guarded, canned);
    });
}

void LocalHttpServer::send_body(QTcpSocket* socket, const Answer& answer) {
    // A chunk is its size in hexadecimal, then the data: "abc" becomes "3\r\nabc\r\n". A
    // zero-sized chunk ends the body.
    const auto framed = [chunked = answer.chunked](const QByteArray& piece) {
        return chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece;
    };
    const QByteArray ending = answer.chunked ? QByteArray("0\r\n\r\n") : QByteArray();
    if (answer.drip_ms <= 0) {
        constexpr qsizetype chunk = 64 * 1024;
        for (qsizetype at = 0; at < answer.body.size(); at += chunk)
            socket->write(framed(answer.body.mid(at, chunk)));
        socket->write(ending);
        // Bytes still waiting to be written are sent before the socket closes.
        socket->disconnectFromHost();
        return;
    }
    // The timer belongs to the socket, so it dies with the connection.
    auto* drip = new QTimer(socket);
    QObject::connect(drip, &QTimer::timeout, socket,
                     [socket, drip, answer, framed, ending, sent = qsizetype(0)]() mutable {
                         // The close takes a tick of its own: three bytes at 100 ms go out at 100,
                         // 200 and 300, and the connection ends at 400.
                         if (sent < answer.body.size()) {
                             socket->write(framed(answer.body.mid(sent++, 1)));
                             return;
                         }
                         drip->stop();
                         socket->write(ending);
                         socket->disconnectFromHost();
                     });
    drip->start(answer.drip_ms);
}

} // namespace test
