#include "platform/http.h"
#include "support/local_http_server.h"
#include "support/patience.h"

#include <QTcpServer>
#include <QThread>
#include <QtTest>

using namespace std::chrono_literals;
using platform::http::Client;
using platform::http::HttpError;

namespace {

// The text of the HttpError the call throws, or "no error".
template <typename F> QString failure_of(F call) {
    try {
        call();
    } catch (const HttpError& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

// A port on the local machine that nothing listens on.
quint16 closed_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestHttp : public QObject {
    Q_OBJECT

private slots:
    void answers_status_and_body_data();
    void answers_status_and_body();
    void error_statuses_are_raised_on_request_data();
    void error_statuses_are_raised_on_request();
    void sends_the_given_headers();
    void relative_addresses_resolve_against_the_base_address();
    void posts_a_json_body_with_its_type();
    void no_answer_is_an_error_without_the_address_data();
    void no_answer_is_an_error_without_the_address();
    void works_on_a_worker_thread_and_stops_when_asked();
};

void TestHttp::answers_status_and_body_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("success") << 200 << QByteArray("gövde");
    QTest::newRow("not found keeps its body") << 404 << QByteArray("yok");
    QTest::newRow("server error") << 500 << QByteArray();
}

void TestHttp::answers_status_and_body() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    test::LocalHttpServer server;
    server.route(QStringLiteral("/x"), {status, "text/plain", body});
    const auto reply = Client().get(server.url(QStringLiteral("/x")));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body, body);
}

void TestHttp::error_statuses_are_raised_on_request_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("raised");
    QTest::newRow("200") << 200 << "no error";
    QTest::newRow("399") << 399 << "no error";
    QTest::newRow("400") << 400 << "HTTP hata durumu: 400";
    QTest::newRow("599") << 599 << "HTTP hata durumu: 599";
    QTest::newRow("600") << 600 << "no error";
}

void TestHttp::error_statuses_are_raised_on_request() {
    QFETCH(int, status);
    QFETCH(QString, raised);
    QCOMPARE(failure_of([&] { platform::http::raise_for_status({status, {}}); }), raised);
}

void TestHttp::sends_the_given_headers() {
    test::LocalHttpServer server;
    server.route(QStringLiteral("/h"), {200, "text/plain", "ok"});
    Client().get(server.url(QStringLiteral("/h")), {{"User-Agent", "Selvor-Revevariz-Desktop/1.6"}});
    QCOMPARE(server.last_header("user-agent"), QByteArray("Selvor-Revevariz-Desktop/1.6"));
}

void TestHttp::relative_addresses_resolve_against_the_base_address() {
    test::LocalHttpServer server;
    server.route(QStringLiteral("/api/covers/1.png"), {200, "image/png", "png"});
    const Client client(QUrl(server.url(QStringLiteral("/api/"))));
    QCOMPARE(client.get(QStringLiteral("covers/1.png?isbn=978")).body, QByteArray("png"));
    QCOMPARE(server.requests(), QStringList{QStringLiteral("/api/covers/1.png?isbn=978")});
    // An absolute address goes where it says.
    QCOMPARE(client.resolve(QStringLiteral("https://example.org/a")),
             QUrl(QStringLiteral("https://example.org/a")));
}

void TestHttp::posts_a_json_body_with_its_type() {
    test::LocalHttpServer server;
    server.route(QStringLiteral("/api/"), {201, "application/json", R"({"ok":true})"});
    const auto reply = Client().post_json(server.url(QStringLiteral("/api/")), R"({"isbn":"978"})",
                                          {{"User-Agent", "Selvor-Revevariz-Desktop/1.6"}});
    QCOMPARE(reply.status, 201);
    QCOMPARE(reply.body, QByteArray(R"({"ok":true})"));
    QCOMPARE(server.last_method(), QByteArray("POST"));
    QCOMPARE(server.last_body(), QByteArray(R"({"isbn":"978"})"));
    QCOMPARE(server.last_header("content-type"), QByteArray("application/json"));
    QCOMPARE(server.last_header("user-agent"), QByteArray("Selvor-Revevariz-Desktop/1.6"));
}

void TestHttp::no_answer_is_an_error_without_the_address_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("failure");
    QTest::newRow("nothing listens") << "closed"
                                     << "Bağlantı hatası: ConnectionRefusedError";
    QTest::newRow("no progress within the time-out") << "silent"
                                                     << "Zaman aşımı: 300 ms içinde yanıt gelmedi.";
}

void TestHttp::no_answer_is_an_error_without_the_address() {
    QFETCH(QString, kind);
    QFETCH(QString, failure);
    test::LocalHttpServer server;
    server.route(QStringLiteral("/silent"), test::LocalHttpServer::silence());
    // The query carries a key, as a lookup's would: it must not reach any error text.
    const QString address = kind == QStringLiteral("closed")
                                ? QStringLiteral("http://127.0.0.1:") + QString::number(closed_port()) +
                                      QStringLiteral("/q?key=GIZLI")
                                : server.url(QStringLiteral("/silent?key=GIZLI"));
    const QString text = failure_of([&] { Client(QUrl(), 300ms).get(address); });
    QCOMPARE(text, failure);
    QVERIFY(!text.contains(QStringLiteral("GIZLI")));
}

void TestHttp::works_on_a_worker_thread_and_stops_when_asked() {
    test::LocalHttpServer server;
    server.route(QStringLiteral("/ok"), {200, "text/plain", "iş parçacığı"});
    server.route(QStringLiteral("/silent"), test::LocalHttpServer::silence());
    QByteArray body;
    QString stopped;
    // A minute's time-out: only the interruption can end the second request in time.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const Client client(QUrl(server.url(QStringLiteral("/"))), 60s);
        body = client.get(QStringLiteral("ok")).body;
        stopped = failure_of([&] { client.get(QStringLiteral("silent")); });
    }));
    worker->start();
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, test::patience_ms);
    worker->requestInterruption();
    QVERIFY(QTest::qWaitFor([&] { return worker->isFinished(); }, test::patience_ms));
    QCOMPARE(body, QByteArray("iş parçacığı"));
    QCOMPARE(stopped, QStringLiteral("İstek durduruldu."));
}

QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
