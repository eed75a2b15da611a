#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

namespace test {

// A small HTTP server on 127.0.0.1 (or another address of this machine) with canned answers,
// served by the thread that made it (the test's own, whose event loop must run while a request
// is waited for). Every answer closes its connection. An unknown path is answered 404.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray content_type = "text/plain";
        QByteArray body;
        int delay_ms = 0;                   // the answer is sent this long after the request arrived
        bool never = false;                 // the request is read and never answered
        QByteArray location = QByteArray(); // a Location header (for redirections)
        bool announce_length = true;        // false: no Content-Length, the closed connection ends the body
        qsizetype held_after = -1;          // only this many body bytes go out until release_held()
        qint64 announced = -1;              // a Content-Length other than the body's size (a lying server)
        bool chunked = false;               // the body in chunked transfer coding, without Content-Length
        int drip_ms = 0;                    // the body goes out one byte every this many milliseconds
    };
    // An answer that never comes.
    static Answer silence() {
        Answer answer;
        answer.never = true;
        return answer;
    }

    explicit LocalHttpServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));

    // Answers requests for `path` (with its query, if any) with `answer`.
    void route(const QString& path, const Answer& answer);
    // Sends the rest of every answer held back (Answer::held_after) and closes its connection.
    void release_held();
    // "http://<address>:<port>" followed by the path.

    QString url(const QString& path) const;
    // The request targets received so far, in order.
    QStringList requests() const { return requests_; }
    // The value of a header of the last request (name in any letter case), empty when absent.
    QByteArray last_header(const QByteArray& name) const { return last_headers_.value(name.toLower()); }
    // The method and the body of the last request.
    QByteArray last_method() const { return last_method_; }
    QByteArray last_body() const { return last_body_; }

private:
    void serve(class QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QString& target);
    static void send_body(QTcpSocket* socket, const Answer& answer);

    QList<QPair<QPointer<QTcpSocket>, QByteArray>> held_;
    QTcpServer server_;
    QHash<QString, Answer> routes_;
    QStringList requests_;
    QHash<QByteArray, QByteArray> last_headers_;
    QByteArray last_method_;
    QByteArray last_body_;
};

} // namespace test
