// The settings window's connection test: which answers count as reached, the report's lines, and
// that the key travels encoded and never comes back in a failure text.
#include "catalogue/service_check.h"
#include "support/local_http_server.h"
#include "support/patience.h"

#include <QtTest>

using catalogue::PublicServiceHosts;
using Answer = test::LocalHttpServer::Answer;
using namespace std::chrono_literals;

namespace {

const QString books = QStringLiteral("/api/books");
const QString volumes = QStringLiteral("/books/v1/volumes");
// The ISBN must be the one the connection test asks for; without_a_key_only_open_library_is_asked
// checks that request.
const QByteArray known_book = R"({"ISBN:9780140328721":{"title":"Fantastic Mr Fox"}})";

Answer json(const QByteArray& body, int status = 200) {
    return {status, "application/json", body};
}

// A server that answers is given all the time it needs; a silent one only the short time-out.
QString report_from(test::LocalHttpServer& server, const QString& key, bool silent = false) {
    // One server plays all three hosts, so its request list shows what was sent to either service.
    const QString host = server.url(QString());
    const PublicServiceHosts hosts{host, host, host};
    const std::chrono::milliseconds timeout = silent ? 500ms : test::patience;
    // The report is compared as one text: the OpenLibrary line, a line break, then the Google
    // Books line with nothing after it.
    return catalogue::service_check_report(catalogue::check_public_services(hosts, key, timeout));
}

} // namespace

// Needed before addColumn<Answer>, and outside the unnamed namespace, so that the tables can hold
// an Answer.
Q_DECLARE_METATYPE(Answer)

class TestServiceCheck : public QObject {
    Q_OBJECT

private slots:
    void open_library_line_data();
    void open_library_line();
    void google_books_line_data();
    void google_books_line();
    void without_a_key_only_open_library_is_asked();
    void the_key_is_encoded_and_never_shown();
    void the_key_is_never_sent_in_clear();
};

void TestServiceCheck::open_library_line_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("line");
    QTest::newRow("the book known") << json(known_book) << "OpenLibrary: Başarılı";
    // Valid JSON from a reachable server is not enough: the known book has to be in it.
    QTest::newRow("empty object") << json("{}") << "OpenLibrary: Başarısız";
    QTest::newRow("not JSON") << Answer{200, "text/html", "<html>bakım</html>"} << "OpenLibrary: Başarısız";
    // The body alone would pass, so the status decides.
    QTest::newRow("error status with a body") << json(known_book, 503) << "OpenLibrary: Başarısız";
    QTest::newRow("no answer in time") << test::LocalHttpServer::silence() << "OpenLibrary: Başarısız";
}

void TestServiceCheck::open_library_line() {
    QFETCH(Answer, answer);
    QFETCH(QString, line);
    test::LocalHttpServer server;
    server.route(books, answer);
    // answer.never selects the short time-out for the silent row. The key is empty, so the second
    // line is the same for every row.
    QCOMPARE(report_from(server, QString(), answer.never),
             line + QStringLiteral("\nGoogle Books: Anahtar Yok"));
}

void TestServiceCheck::google_books_line_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("line");
    // What counts is a totalItems number of zero or more. The empty items list does no harm here,
    // and the next row passes with 0.
    QTest::newRow("volumes found") << json(R"({"kind":"books#volumes","totalItems":1,"items":[]})")
                                   << "Google Books: Başarılı";
    QTest::newRow("no volumes") << json(R"({"totalItems":0})") << "Google Books: Başarılı";
    // An error object fails the check even with status 200, and the line then shows its message
    // alone. With status 403 in the next row, "HTTP 403: " goes before the message.
    QTest::newRow("error object") << json(R"({"error":{"code":400,"message":"API key not valid."}})")
                                  << "Google Books: Başarısız (API key not valid.)";
    QTest::newRow("refused") << json(R"({"error":{"code":403,"message":"Forbidden"}})", 403)
                             << "Google Books: Başarısız (HTTP 403: Forbidden)";
    QTest::newRow("no totalItems") << json(R"({"kind":"books#volumes"})")
                                   << "Google Books: Başarısız (Beklenmeyen yanıt)";
    // The text "1" is not converted: totalItems must be a JSON number.
    QTest::newRow("totalItems as text")
        << json(R"({"totalItems":"1"})") << "Google Books: Başarısız (Beklenmeyen yanıt)";
    QTest::newRow("a list") << json("[1]") << "Google Books: Başarısız (Beklenmeyen yanıt)";
    // A negative number has the right type, so it is not reported as an unexpected answer. It
    // still fails, and with no message to show the parentheses stay empty.
    QTest::newRow("below zero") << json(R"({"totalItems":-1})") << "Google Books: Başarısız ()";
}

void TestServiceCheck::google_books_line() {
    QFETCH(Answer, answer);
    QFETCH(QString, line);
    test::LocalHttpServer server;
    // A good books answer keeps the first line constant, so the rows differ only in the second.
    server.route(books, json(known_book));
    server.route(volumes, answer);
    QCOMPARE(report_from(server, QStringLiteral("ANAHTAR")),
             QStringLiteral("OpenLibrary: Başarılı\n") + line);
}

void TestServiceCheck::without_a_key_only_open_library_is_asked() {
    test::LocalHttpServer server;
    server.route(books, json(known_book));
    server.route(volumes, json(R"({"totalItems":1})"));
    // A key of blanks counts as no key.
    QCOMPARE(report_from(server, QStringLiteral("   ")),
             QStringLiteral("OpenLibrary: Başarılı\nGoogle Books: Anahtar Yok"));
    // The volumes route would have answered with success, so the single request shows that the
    // service was never asked.
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(server.requests().first().startsWith(books + QStringLiteral("?bibkeys=ISBN:9780140328721")));
}

void TestServiceCheck::the_key_is_encoded_and_never_shown() {
    test::LocalHttpServer server;
    // The &, = and blank all change when encoded, so the key has two different spellings, and both
    // must be hidden.
    const QString key = QStringLiteral("a&b=c d");
    // The answer repeats the key in both spellings. No books route is set, which is why only the
    // second line of the report is compared.
    server.route(volumes, json(R"({"error":{"message":"Key a&b=c d or a%26b%3Dc%20d rejected"}})", 400));
    const QString report = report_from(server, QStringLiteral(" ") + key + QStringLiteral(" "));
    // The key was passed with a blank on either side. Ending in exactly this text shows it was
    // trimmed before it was encoded.
    QVERIFY(server.requests().last().endsWith(QStringLiteral("&key=a%26b%3Dc%20d")));
    // Sections count from 0, so this takes everything after the first line break.
    QCOMPARE(report.section(u'\n', 1),
             QStringLiteral("Google Books: Başarısız (HTTP 400: Key *** or *** rejected)"));

    // With no answer at all the failure names the time-out, not the address that holds the key.
    test::LocalHttpServer silent;
    silent.route(volumes, test::LocalHttpServer::silence());
    const QString timed_out = report_from(silent, key, true).section(u'\n', 1);
    // The prefix is 25 characters and the closing parenthesis makes 26, so more than 27 means that
    // some reason stands between them.
    QVERIFY2(timed_out.startsWith(QStringLiteral("Google Books: Başarısız (")) && timed_out.size() > 27,
             qPrintable(timed_out));
    QVERIFY(!timed_out.contains(QStringLiteral("a&b")) && !timed_out.contains(QStringLiteral("a%26b")));
    QVERIFY(!timed_out.contains(QStringLiteral("127.0.0.1")));
}

void TestServiceCheck::the_key_is_never_sent_in_clear() {
    test::LocalHttpServer elsewhere{QHostAddress(QStringLiteral("127.0.0.2"))};
    elsewhere.route(books, json(known_book));
    elsewhere.route(volumes, json(R"({"totalItems":1})"));
    // OpenLibrary gets no key and is still asked over plain http; only the lookup that would carry
    // the key is refused.
    QCOMPARE(
        report_from(elsewhere, QStringLiteral("GIZLI")),
        QStringLiteral("OpenLibrary: Başarılı\nGoogle Books: Başarısız (Güvenli olmayan adres reddedildi.)"));
    // QCOMPARE leaves the function when it fails, so first() below never runs on an empty list.
    QCOMPARE(elsewhere.requests().size(), 1);
    QVERIFY(!elsewhere.requests().first().contains(QStringLiteral("GIZLI")));
}

QTEST_GUILESS_MAIN(TestServiceCheck)
#include "tst_service_check.moc"
