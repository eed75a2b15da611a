/*
 * Checks the three book lookups, two on Open Library endpoints and one on Google Books volumes,
 * against an HTTP server on the same machine. The mapping tests route a canned answer, build the
 * services through services_on and compare the returned SourceBookInfo field by field, often with
 * the request line the server saw. The failure table puts one bad answer on all three paths, so
 * each row tries all three lookups. Failure shows in the found flag, and the last test shows that
 * a key keeps a plain http request from being sent at all.
 */
#include "catalogue/public_book_services.h"
#include "support/local_http_server.h"
#include "support/patience.h"

#include <QtTest>

using catalogue::PublicBookServices;
using catalogue::PublicServiceHosts;
using catalogue::SourceBookInfo;
using namespace std::chrono_literals;

namespace {

// The services are given a bare host, so a route under one of these paths is hit only when the
// service builds the same path itself.
const QString books = QStringLiteral("/api/books");
const QString search = QStringLiteral("/search.json");
const QString volumes = QStringLiteral("/books/v1/volumes");

test::LocalHttpServer::Answer json(const QByteArray& body, int status = 200) {
    return {status, "application/json", body};
}

// An answering server is given all the time it needs; only a test of the time-out or of the
// deadline shortens it.
PublicBookServices services_on(const test::LocalHttpServer& server,
                               std::chrono::milliseconds timeout = test::patience,
                               std::chrono::milliseconds deadline = test::patience) {
    // An empty path gives the server's bare address, used for both lookup hosts. The cover host is
    // a separate name, so a cover address built from the wrong host would show up in the
    // comparisons.
    const QString host = server.url(QString());
    // The lookups' own size limit.
    const platform::http::AnswerLimits limits{platform::http::limits::lookup_answer.max_bytes, deadline};
    return PublicBookServices(PublicServiceHosts{host, QStringLiteral("https://covers.example"), host},
                              timeout, limits);
}

// A hit of all three endpoints, padded with blanks (still JSON) to `size` bytes.
QByteArray padded_hit(qint64 size) {
    // Each lookup reads its own part: the ISBN key, docs, or totalItems with items. Foreign keys
    // beside it do no harm.
    QByteArray hit = R"({"ISBN:978":{"title":"T"},"docs":[{"title":"T"}],"totalItems":1,"items":[{}]})";
    // The maximum keeps the number of blanks from going negative: padded_hit(0) gives the hit
    // without padding, which the rows below use as a plain good body.
    return hit + QByteArray(std::max<qint64>(0, size - hit.size()), ' ');
}

} // namespace

// Lets the failure table store an Answer in a QVariant. It must stand outside any namespace and
// before the first addColumn with this type.
Q_DECLARE_METATYPE(test::LocalHttpServer::Answer)

class TestPublicBookServices : public QObject {
    Q_OBJECT

private slots:
    void books_endpoint_maps_the_book_under_its_isbn_key();
    void books_endpoint_without_the_isbn_is_nothing();
    void search_endpoint_maps_the_first_result();
    void search_year_falls_back_to_the_first_listed_year();
    void volumes_endpoint_maps_the_first_volume();
    void volumes_year_and_cover_data();
    void volumes_year_and_cover();
    void volumes_key_only_when_given_and_values_encoded();
    void every_failure_is_nothing_data();
    void every_failure_is_nothing();
    void the_key_never_travels_in_clear();
};

void TestPublicBookServices::books_endpoint_maps_the_book_under_its_isbn_key() {
    test::LocalHttpServer server;
    server.route(books, json(R"({"ISBN:9780141439600":{"title":"A Tale of Two Cities ",
        "authors":[{"name":" Charles Dickens "},{"url":"x"},{"name":""},{"name":"Hablot Browne"}],
        "publishers":[{"name":"Penguin"},{"name":"Classics"}],"publish_date":"March 2003",
        "number_of_pages":489,"subjects":[{"name":"History"},{"name":"  "},{"name":" French Revolution "},{"url":"y"}]}})"));
    const SourceBookInfo info = services_on(server).fetch_openlibrary_data("9780141439600");
    QVERIFY(info.found);
    // The title is kept as sent, with its trailing blank, while the search endpoint trims its
    // title.
    QCOMPARE(info.title, QString("A Tale of Two Cities "));
    // Names are trimmed, and entries with an empty or absent name are dropped: four entries leave
    // two authors.
    QCOMPARE(info.authors, QString("Charles Dickens, Hablot Browne"));
    QCOMPARE(info.publisher, QString("Penguin, Classics"));
    QCOMPARE(info.publish_date, QString("March 2003"));
    QCOMPARE(info.pages, QString("489"));
    // The blank subject and the one without a name are dropped, so again two of four remain.
    QCOMPARE(info.categories, (QStringList{"History", "French Revolution"}));
    // The answer holds no cover; the address is built from the asked ISBN.
    QCOMPARE(info.cover_url, QString("https://covers.example/b/isbn/9780141439600-L.jpg"));
    // value(0) gives an empty string when no request came, so the comparison fails cleanly where
    // an index would assert.
    QCOMPARE(server.requests().value(0),
             QString("/api/books?bibkeys=ISBN:9780141439600&format=json&jscmd=data"));
}

void TestPublicBookServices::books_endpoint_without_the_isbn_is_nothing() {
    test::LocalHttpServer server;
    server.route(books, json("{}"));
    // An answer without the asked ISBN's key means an unknown book, even with status 200.
    QVERIFY(!services_on(server).fetch_openlibrary_data("978").found);
    // Known but without a title: a full record with the built cover.
    server.route(books, json(R"({"ISBN:978":{}})"));
    const SourceBookInfo info = services_on(server).fetch_openlibrary_data("978");
    QVERIFY(info.found);
    QCOMPARE(info.title, QString());
    QCOMPARE(info.cover_url, QString("https://covers.example/b/isbn/978-L.jpg"));
}

void TestPublicBookServices::search_endpoint_maps_the_first_result() {
    test::LocalHttpServer server;
    server.route(search, json(R"({"docs":[{"title":" Dune ","author_name":["Frank Herbert","B"],
        "publisher":["P1","P2","P3","P4","P5"],"first_publish_year":1965,"number_of_pages_median":600,
        "subject":["S1"," ","S2","S3","","S4","S5","S6","S7","S8","S9","S10"]},{"title":"Second"}]})"));
    const SourceBookInfo info = services_on(server).fetch_openlibrary_search_data("9780441013593");
    QVERIFY(info.found);
    QCOMPARE(info.title, QString("Dune"));
    QCOMPARE(info.authors, QString("Frank Herbert, B"));
    // The search endpoint keeps the first three of the five publishers, while the books endpoint
    // joined all it was given.
    QCOMPARE(info.publisher, QString("P1, P2, P3"));
    QCOMPARE(info.publish_date, QString("1965"));
    // The answer's median of 600 must not pass for the page count of this edition, so the field
    // stays empty.
    QCOMPARE(info.pages, QString());
    // Twelve entries come in, and the list ends at S6 without the blank ones. Cutting to six
    // entries before dropping blanks would have ended at S4.
    QCOMPARE(info.categories, (QStringList{"S1", "S2", "S3", "S4", "S5", "S6"}));
    QCOMPARE(info.cover_url, QString("https://covers.example/b/isbn/9780441013593-L.jpg"));
    // The request asks for one result, but the answer above holds two: the first is taken without
    // relying on the server to obey the limit.
    QCOMPARE(server.requests().value(0), QString("/search.json?isbn=9780441013593&limit=1"));
}

void TestPublicBookServices::search_year_falls_back_to_the_first_listed_year() {
    test::LocalHttpServer server;
    server.route(search, json(R"({"docs":[{"first_publish_year":0,"publish_year":[2001,1999]}]})"));
    // A first year of 0 counts as missing. The fallback is the first year in the list, 2001, not
    // the earliest, 1999.
    QCOMPARE(services_on(server).fetch_openlibrary_search_data("978").publish_date, QString("2001"));
    // Routing the same path again replaces the earlier answer; the check below depends on that.
    server.route(search, json(R"({"docs":[]})"));
    QVERIFY(!services_on(server).fetch_openlibrary_search_data("978").found);
}

void TestPublicBookServices::volumes_endpoint_maps_the_first_volume() {
    test::LocalHttpServer server;
    server.route(
        volumes,
        json(
            R"({"totalItems":2,"items":[{"volumeInfo":{"title":" Sefiller","authors":["Victor Hugo","Çev. X"],
        "publisher":"Can","publishedDate":"2005-03-01","pageCount":0,"categories":[" Fiction","Fiction"],
        "imageLinks":{"thumbnail":"http://books.google/t?id=1","small":"http://s"}}},{"volumeInfo":{"title":"2"}}]})"));
    const SourceBookInfo info = services_on(server).fetch_googlebooks_data("978", QString());
    QVERIFY(info.found);
    // The volumes endpoint leaves the title's leading blank in place.
    QCOMPARE(info.title, QString(" Sefiller"));
    QCOMPARE(info.authors, QStringLiteral("Victor Hugo, Çev. X"));
    QCOMPARE(info.publisher, QString("Can"));
    // The full date 2005-03-01 is cut to its year; the table below holds the other forms.
    QCOMPARE(info.publish_date, QString("2005"));
    // A page count of 0 is passed on as "0"; only an absent one gives empty text, as
    // volumes_year_and_cover checks.
    QCOMPARE(info.pages, QString("0"));
    // Categories are neither trimmed nor merged, so " Fiction" and "Fiction" both stay.
    QCOMPARE(info.categories, (QStringList{" Fiction", "Fiction"}));
    // The thumbnail is taken although a small image is offered too, and its http is raised to
    // https.
    QCOMPARE(info.cover_url, QString("https://books.google/t?id=1"));
}

void TestPublicBookServices::volumes_year_and_cover_data() {
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("year");
    QTest::newRow("full date") << "2005-03-01"
                               << "2005";
    QTest::newRow("year and month") << "2005-03"
                                    << "2005";
    QTest::newRow("four characters") << "2005"
                                     << "2005";
    // Without a hyphen the text stays whole. Cutting every date to four characters would turn this
    // one into "Marc".
    QTest::newRow("longer without hyphen") << "March 2005"
                                           << "March 2005";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPublicBookServices::volumes_year_and_cover() {
    QFETCH(QString, published);
    QFETCH(QString, year);
    test::LocalHttpServer server;
    // The date is pasted between two pieces of JSON text, so a row must not hold a quote or a
    // backslash.
    server.route(volumes, json(R"({"totalItems":1,"items":[{"volumeInfo":{"publishedDate":")" +
                               published.toUtf8() + R"(","imageLinks":{"thumbnail":"https://g/t"}}}]})"));
    const SourceBookInfo info = services_on(server).fetch_googlebooks_data("978", QString());
    QCOMPARE(info.publish_date, year);
    // An address that is https already must come through unchanged.
    QCOMPARE(info.cover_url, QString("https://g/t"));
    QCOMPARE(info.pages, QString());
}

void TestPublicBookServices::volumes_key_only_when_given_and_values_encoded() {
    test::LocalHttpServer server;
    server.route(volumes, json(R"({"totalItems":0})"));
    // Both lookups go through the same object and server, so the request list holds them in call
    // order: first without a key, then with one.
    const PublicBookServices services = services_on(server);
    QVERIFY(!services.fetch_googlebooks_data("978", QString()).found);
    QVERIFY(!services.fetch_googlebooks_data("978 1&x=2", "k+y&z").found);
    QCOMPARE(server.requests().value(0), QString("/books/v1/volumes?q=isbn:978"));
    // Typed text and the key stay inside their own values.
    QCOMPARE(server.requests().value(1), QString("/books/v1/volumes?q=isbn:978%201%26x%3D2&key=k%2By%26z"));
}

void TestPublicBookServices::every_failure_is_nothing_data() {
    QTest::addColumn<test::LocalHttpServer::Answer>("answer");
    // Each lookup would accept this body with status 200, so the rows for 400 and 500 can only
    // fail on their status.
    const QByteArray books_hit =
        R"({"ISBN:978":{"title":"T"},"docs":[{"title":"T"}],"totalItems":1,"items":[{}]})";
    QTest::newRow("status 400") << json(books_hit, 400);
    QTest::newRow("status 500") << json(books_hit, 500);
    QTest::newRow("not json") << json("<html>ISBN:978</html>");
    // The answer waits 1500 ms, and the test shortens the time-out to 300 ms for it.
    QTest::newRow("slower than the time-out")
        << test::LocalHttpServer::Answer{200, "application/json", books_hit, 1500};
    // The JSON is valid but the types are not: a list where the book object belongs, an object
    // where the docs list belongs, and a text where the authors list belongs.
    QTest::newRow("wrong shapes") << json(
        R"({"ISBN:978":[1],"docs":{"a":1},"totalItems":1,"items":[{"volumeInfo":{"authors":"x"}}]})");
    const qint64 limit = platform::http::limits::lookup_answer.max_bytes;
    QTest::newRow("one byte beyond the size limit") << json(padded_hit(limit + 1));
    // A chunked answer carries no Content-Length, so its size can only be judged from the bytes as
    // they arrive.
    test::LocalHttpServer::Answer chunked = json(padded_hit(limit + 1));
    chunked.chunked = true;
    QTest::newRow("beyond the size limit, chunked") << chunked;
    test::LocalHttpServer::Answer lying = json(padded_hit(0));
    // The body is short and only the announced length is huge. The LL matters: 3 << 30 is
    // 3221225472, more than a 32-bit int can hold.
    lying.announced = 3LL << 30;
    QTest::newRow("announced as 3 GiB") << lying;
    // Every byte comes within the time-out, the whole not within the deadline.
    test::LocalHttpServer::Answer drip = json(padded_hit(0));
    // At one byte every 50 ms the 77 bytes need about 3.8 s, against a deadline of 1000 ms. A
    // time-out that starts anew with each byte would never fire.
    drip.drip_ms = 50;
    QTest::newRow("slower than the deadline") << drip;
    // A null or wrongly typed entry inside a list spoils the whole lookup, whereas an author
    // object that merely lacks a name is skipped.
    QTest::newRow("null where a list is read") << json(
        R"({"ISBN:978":{"authors":[null]},"docs":[null],"totalItems":1,"items":[{"volumeInfo":{"categories":[{}]}}]})");
}

void TestPublicBookServices::every_failure_is_nothing() {
    QFETCH(test::LocalHttpServer::Answer, answer);
    test::LocalHttpServer server;
    // The lookups read different keys, so each must turn the same answer down on its own.
    for (const QString& path : {books, search, volumes})
        server.route(path, answer);
    // The slow answers take seconds as a whole, far beyond the shortened limits.
    const PublicBookServices services = answer.delay_ms > 0  ? services_on(server, 300ms)
                                        : answer.drip_ms > 0 ? services_on(server, test::patience, 1000ms)
                                                             : services_on(server);
    QVERIFY(!services.fetch_openlibrary_data("978").found);
    QVERIFY(!services.fetch_openlibrary_search_data("978").found);
    QVERIFY(!services.fetch_googlebooks_data("978", "key").found);
}

void TestPublicBookServices::the_key_never_travels_in_clear() {
    // A volumes host of plain http on another machine (127.0.0.2 is not this machine's name).
    test::LocalHttpServer elsewhere{QHostAddress(QStringLiteral("127.0.0.2"))};
    elsewhere.route(volumes, json(R"({"totalItems":1,"items":[{"volumeInfo":{"title":"T"}}]})"));
    const QString host = elsewhere.url(QString());
    const PublicBookServices services(PublicServiceHosts{host, host, host}, test::patience);
    QVERIFY(!services.fetch_googlebooks_data("978", "GIZLI").found);
    // This must be checked before the next lookup, which does send a request and would blur whose
    // it was.
    QCOMPARE(elsewhere.requests(), QStringList{});
    // Without a key there is nothing to keep: the lookup is asked as before.
    QVERIFY(services.fetch_googlebooks_data("978", QString()).found);
    // Exactly one request, and without a key parameter.
    QCOMPARE(elsewhere.requests(), QStringList{QStringLiteral("/books/v1/volumes?q=isbn:978")});
}

QTEST_GUILESS_MAIN(TestPublicBookServices)
#include "tst_public_book_services.moc"
