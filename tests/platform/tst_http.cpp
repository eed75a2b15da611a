/*
 * Exercises the HTTP client against a small server inside the test process: answers, headers,
 * address resolution, errors, limits, redirections and interruption. A typical test registers a
 * route, makes a blocking call on a Client and compares the reply, or the text of the HttpError,
 * with what the row expects. Both ways of receiving a body, whole through get and in pieces
 * through download, go through one helper, so the limits are held to the same failures for both.
 * The time limits are chosen so that in each failing case just the one under test can run out.
 */
#include "platform/http.h"
#include "support/local_http_server.h"
#include "support/patience.h"

#include <QTcpServer>
#include <QThread>
#include <QtTest>

using namespace std::chrono_literals;
using platform::http::AnswerLimits;
using platform::http::Client;
using platform::http::HttpError;

namespace {

// The text of the HttpError the call throws, or "no error".
template <typename F> QString failure_of(F call) {
    // Only HttpError is turned into text. Any other exception leaves this helper, so it cannot
    // pass for an expected failure.
    try {
        call();
    } catch (const HttpError& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

// A port on the local machine that nothing listens on.
quint16 closed_port() {
    // Port 0 lets the system pick a free port. The probe stops listening when it is destroyed on
    // return, so a connection to the answered number is then refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Qt Test runs the slots in the order declared. A slot ending in _data fills the table for the
// slot it is named after, which then runs once per row with a server of its own where it needs
// one.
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
    void answers_beyond_the_size_limit_are_cut_data();
    void answers_beyond_the_size_limit_are_cut();
    void a_slow_answer_fails_at_the_deadline_data();
    void a_slow_answer_fails_at_the_deadline();
    void a_redirection_to_another_scheme_is_no_answer_data();
    void a_redirection_to_another_scheme_is_no_answer();
    void only_https_or_this_machine_is_secure_data();
    void only_https_or_this_machine_is_secure();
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
    // get does not throw for 404 or 500: the status and body come back as an ordinary reply, and
    // turning a status into an error is left to raise_for_status.
    const auto reply = Client().get(server.url(QStringLiteral("/x")));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body, body);
}

// The rows sit on both sides of each boundary: 399 passes and 400 raises, 599 raises and 600
// passes. The raised range is therefore 400 to 599 inclusive.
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
    // The reply is built by hand with an empty body, so statuses can be tried without a server.
    QCOMPARE(failure_of([&] { platform::http::raise_for_status({status, {}}); }), raised);
}

void TestHttp::sends_the_given_headers() {
    test::LocalHttpServer server;
    server.route(QStringLiteral("/h"), {200, "text/plain", "ok"});
    Client().get(server.url(QStringLiteral("/h")), {{"User-Agent", "Selvor-Revevariz-Desktop/1.6"}});
    // The header is sent as User-Agent and looked up in lower case; HTTP header names do not
    // depend on case.
    QCOMPARE(server.last_header("user-agent"), QByteArray("Selvor-Revevariz-Desktop/1.6"));
}

void TestHttp::relative_addresses_resolve_against_the_base_address() {
    test::LocalHttpServer server;
    server.route(QStringLiteral("/api/covers/1.png"), {200, "image/png", "png"});
    // The slash at the end of the base matters. "covers/1.png" resolved against "/api/" gives
    // "/api/covers/1.png", but against "/api" the last segment would be replaced and the result
    // would be "/covers/1.png". The query has to survive the resolution too.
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
    // The caller passes just a User-Agent, so the Content-Type checked below must be added by
    // post_json itself, beside the given headers and without replacing them.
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
    // The base is empty because the address is already absolute. The 300 ms given here is the
    // figure quoted in the expected time-out text, so the two must be changed together.
    const QString text = failure_of([&] { Client(QUrl(), 300ms).get(address); });
    QCOMPARE(text, failure);
    // Already implied by the exact comparison above, but it states the rule by itself, should the
    // expected wording be changed.
    QVERIFY(!text.contains(QStringLiteral("GIZLI")));
}

void TestHttp::works_on_a_worker_thread_and_stops_when_asked() {
    test::LocalHttpServer server;
    server.route(QStringLiteral("/ok"), {200, "text/plain", "iş parçacığı"});
    server.route(QStringLiteral("/silent"), test::LocalHttpServer::silence());
    // The worker writes these two without a lock. The test reads them only after the thread has
    // finished.
    QByteArray body;
    QString stopped;
    // A minute's time-out: only the interruption can end the second request in time.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // The client is made inside the worker, so it belongs to the thread that uses it.
        const Client client(QUrl(server.url(QStringLiteral("/"))), 60s);
        body = client.get(QStringLiteral("ok")).body;
        stopped = failure_of([&] { client.get(QStringLiteral("silent")); });
    }));
    worker->start();
    // Two requests seen means "ok" has been answered and "silent" has reached the server.
    // Interrupting earlier could stop the first request and leave the body empty. The wait keeps
    // this thread's event loop running, which a plain QThread::wait would block.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, test::patience_ms);
    worker->requestInterruption();
    QVERIFY(QTest::qWaitFor([&] { return worker->isFinished(); }, test::patience_ms));
    QCOMPARE(body, QByteArray("iş parçacığı"));
    QCOMPARE(stopped, QStringLiteral("İstek durduruldu."));
}

namespace {

// The figure is also written out in the expected error text, "en çok 1000 bayt", so changing one
// means changing the other.
constexpr qint64 small_limit = 1000;

// How a row's request is made: "get" reads the answer whole, "download" streams it.
struct Fetched {
    QString failure = QStringLiteral("no error");
    qint64 bytes = 0;     // the body received (whole, or handed to the sink)
    bool started = false; // the sink was told the download began
};

// Makes the request in the way named and records what arrived, even when it fails. For "get",
// bytes stays 0 on failure because the assignment is never reached, and started stays false
// because there is no sink. For a download, bytes keeps the sum of the pieces handed over before
// the failure. Any name other than "get" is treated as a download.
Fetched fetch(const QString& how, const Client& client, const QString& address) {
    Fetched fetched;
    fetched.failure = failure_of([&] {
        if (how == QStringLiteral("get")) {
            fetched.bytes = client.get(address).body.size();
            return;
        }
        platform::http::DownloadSink sink;
        sink.started = [&](qint64) {
            fetched.started = true;
        };
        sink.piece = [&](const QByteArray& piece) {
            fetched.bytes += piece.size();
            return true;
        };
        client.download(address, sink);
    });
    return fetched;
}

// Adds one row per way of fetching, such as "get, exactly the limit" and "download, exactly the
// limit". The expectation that the sink is started is kept for the download row alone, since get
// has no sink to tell.
void add_both_ways(const char* name, const QByteArray& body, bool chunked, qint64 announced,
                   const QString& failure, bool starts) {
    for (const char* how : {"get", "download"})
        QTest::addRow("%s, %s", how, name) << QString::fromLatin1(how) << body << chunked << announced
                                           << failure << (starts && QByteArray(how) == "download");
}

} // namespace

void TestHttp::answers_beyond_the_size_limit_are_cut_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<qint64>("announced"); // -1: the body's own size
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("starts"); // a download is begun before the limit is crossed
    const QString cut = QStringLiteral("Yanıt boyut sınırını aştı (en çok 1000 bayt).");
    // The limit is inclusive: 1000 bytes pass, whether their size is announced or they come
    // chunked. The other body is 50000 bytes.
    const QByteArray at_limit(small_limit, 'a');
    const QByteArray beyond(50 * small_limit, 'b');
    add_both_ways("exactly the limit", at_limit, false, -1, QStringLiteral("no error"), true);
    add_both_ways("exactly the limit, chunked", at_limit, true, -1, QStringLiteral("no error"), true);
    // With the size announced, the client can refuse from the headers, before the sink is told of
    // a start. The chunked row below has no size to judge by, so the download starts and is cut
    // while its bytes are counted.
    add_both_ways("announced honestly beyond the limit", beyond, false, -1, cut, false);
    // A lying size is refused at once, before its body would be waited for.
    add_both_ways("announced as 3 GiB", QByteArray("kısa"), false, 3LL << 30, cut, false);
    add_both_ways("chunked, no size announced", beyond, true, -1, cut, true);
}

void TestHttp::answers_beyond_the_size_limit_are_cut() {
    QFETCH(QString, how);
    QFETCH(QByteArray, body);
    QFETCH(bool, chunked);
    QFETCH(qint64, announced);
    QFETCH(QString, failure);
    QFETCH(bool, starts);
    test::LocalHttpServer server;
    test::LocalHttpServer::Answer answer{200, "application/octet-stream", body};
    answer.chunked = chunked;
    answer.announced = announced;
    server.route(QStringLiteral("/big"), answer);
    // The 5 s time-out and 60 s deadline are far longer than a local answer should need, leaving
    // the size as the deciding limit.
    const Client client(QUrl(), 5s, AnswerLimits{small_limit, 60s});
    const Fetched fetched = fetch(how, client, server.url(QStringLiteral("/big")));
    QCOMPARE(fetched.failure, failure);
    QCOMPARE(fetched.started, starts);
    // Holds for the cut downloads too: bytes that would cross the limit must not reach the sink.
    QVERIFY(fetched.bytes <= small_limit);
    if (failure == QStringLiteral("no error"))
        QCOMPARE(fetched.bytes, qint64(body.size()));
}

void TestHttp::a_slow_answer_fails_at_the_deadline_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("get") << "get";
    QTest::newRow("download") << "download";
}

void TestHttp::a_slow_answer_fails_at_the_deadline() {
    QFETCH(QString, how);
    test::LocalHttpServer server;
    // A byte every 20 ms (40 s in all) never lets the time-out without data end the request.
    test::LocalHttpServer::Answer drip{200, "text/plain", QByteArray(2000, 'x')};
    drip.drip_ms = 20;
    server.route(QStringLiteral("/slow"), drip);
    // Only the 300 ms deadline can end this request as expected. The body of 2000 bytes is well
    // under the size limit of 10000, and the steady drip keeps the time-out without data from
    // expiring. At 20 ms a byte, some 15 bytes have come by then.
    const Client client(QUrl(), test::patience, AnswerLimits{small_limit * 10, 300ms});
    const Fetched fetched = fetch(how, client, server.url(QStringLiteral("/slow")));
    QCOMPARE(fetched.failure, QStringLiteral("Süre sınırı aşıldı: yanıt 300 ms içinde tamamlanmadı."));
}

void TestHttp::a_redirection_to_another_scheme_is_no_answer_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QByteArray>("target");
    // Qt follows web redirections only; any other target ends the request with an error that
    // must not pass for the redirection's own (empty) answer.
    for (const char* how : {"get", "download"}) {
        QTest::addRow("%s, file", how) << how << false << QByteArray("file:///etc/hostname");
        QTest::addRow("%s, ftp", how) << how << false << QByteArray("ftp://127.0.0.1/k.exe");
        QTest::addRow("%s, secure, file", how) << how << true << QByteArray("file:///etc/hostname");
        QTest::addRow("%s, secure, data", how) << how << true << QByteArray("data:,MZ");
    }
}

void TestHttp::a_redirection_to_another_scheme_is_no_answer() {
    QFETCH(QString, how);
    QFETCH(bool, secure);
    QFETCH(QByteArray, target);
    test::LocalHttpServer server;
    test::LocalHttpServer::Answer redirect{302, "text/plain", ""};
    redirect.location = target;
    server.route(QStringLiteral("/r"), redirect);
    Client client(QUrl(), 5s);
    // The stricter client must end with the same error as the plain one, so its first request to
    // the local server has to be let through and the target alone refused.
    if (secure)
        client.require_secure_addresses();
    const Fetched fetched = fetch(how, client, server.url(QStringLiteral("/r")));
    QCOMPARE(fetched.failure, QStringLiteral("Bağlantı hatası: ProtocolUnknownError"));
    // The redirection's own empty body must not start a download, or the caller could take it for
    // a finished, empty file.
    QVERIFY(!fetched.started);
}

void TestHttp::only_https_or_this_machine_is_secure_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("secure");
    QTest::newRow("https anywhere") << "https://www.googleapis.com/books" << true;
    QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080/x" << true;
    QTest::newRow("http localhost") << "http://localhost/x" << true;
    QTest::newRow("http ::1") << "http://[::1]:8080/x" << true;
    QTest::newRow("http elsewhere") << "http://www.googleapis.com/books" << false;
    QTest::newRow("http 127.0.0.2") << "http://127.0.0.2/x" << false;
    // Here "localhost" is the user name before the @, and the host is elsewhere.example. A check
    // on the start of the address text would get this wrong.
    QTest::newRow("http local user part") << "http://localhost@elsewhere.example/x" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
}

void TestHttp::only_https_or_this_machine_is_secure() {
    QFETCH(QString, address);
    QFETCH(bool, secure);
    QCOMPARE(platform::http::is_secure_or_local(QUrl(address)), secure);
}

// The main without a GUI still creates a QCoreApplication, which Qt's networking needs for its
// event loop.
QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
