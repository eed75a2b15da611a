/*
 * Tests the order in which BookInfoFetcher asks its sources and how it reports the outcome. A
 * local server stands in for the sources, and its request log is compared with the expected paths.
 * Lookups that check a record or the order call _fetch_data directly, while the reporting tests
 * start the thread and listen for its signals.
 */
#include "catalogue/book_info_fetcher.h"
#include "core/app_error.h"
#include "core/app_log_channel.h"
#include "support/local_http_server.h"
#include "support/patience.h"

#include <QSignalSpy>
#include <QtTest>

using catalogue::BookInfo;
using catalogue::MasterCatalogClient;
using catalogue::PublicBookServices;
using catalogue::PublicServiceHosts;
using namespace std::chrono_literals;

namespace {

const QString master_path = QStringLiteral("/master/");
const QString books = QStringLiteral("/api/books");
const QString search = QStringLiteral("/search.json");
const QString volumes = QStringLiteral("/books/v1/volumes");

// The HTTP status is 200 even for an empty result, so "not found" is told by the body alone.
test::LocalHttpServer::Answer json(const QByteArray& body) {
    return {200, "application/json", body};
}

// One server plays the catalogue and the three public endpoints; its request list shows which
// sources a lookup asked, in order.
struct Services {
    test::LocalHttpServer server;

    // All four routes start out with an empty result. A test then replaces just the answers it
    // cares about, and the remaining sources still reply.
    Services() {
        server.route(master_path, json(R"({"status":"not_found"})"));
        server.route(books, json("{}"));
        server.route(search, json(R"({"docs":[]})"));
        server.route(volumes, json(R"({"totalItems":0})"));
    }
    BookInfoFetcher fetcher(const QString& isbn = QStringLiteral("978"), bool with_master = true) {
        // The three public services share one base address and are told apart by path.
        const QString host = server.url(QString());
        auto master = with_master ? std::make_shared<MasterCatalogClient>(server.url(master_path)) : nullptr;
        // The fetcher is built in the return statement, straight into the caller's object. A
        // QObject can't be copied or moved, so returning a named local would not compile.
        return BookInfoFetcher(isbn, QStringLiteral("k"), nullptr, master,
                               PublicBookServices(PublicServiceHosts{host, host, host}, test::patience));
    }
    QStringList asked() const {
        QStringList paths;
        // Drops the query, so "/search.json?x=1" is recorded as "/search.json" and the lists
        // compare paths only.
        for (const QString& target : server.requests())
            paths << target.section(u'?', 0, 0);
        return paths;
    }
};

// Stands in for a catalogue client that fails with an exception instead of reporting no match.
class ThrowingClient : public MasterCatalogClient {
public:
    std::optional<BookInfo> lookup(const QString&) const override {
        throw core::AppError(QStringLiteral("katalog çöktü"));
    }
};

} // namespace

class TestBookInfoFetcher : public QObject {
    Q_OBJECT

private slots:
    void a_master_hit_is_answered_unchanged_and_alone();
    void sources_are_asked_in_order_data();
    void sources_are_asked_in_order();
    void the_search_answer_takes_the_books_place();
    void nothing_found_is_reported_by_the_thread();
    void a_throwing_client_is_logged_and_reported();
};

void TestBookInfoFetcher::a_master_hit_is_answered_unchanged_and_alone() {
    Services services;
    services.server.route(
        master_path,
        json(R"({"status":"success","source":"master","kitap_adi":"Kürk Mantolu Madonna","dil":"Türkçe"})"));
    // A competing title waits at the next source; it would be requested, and show up in asked(),
    // if the lookup went on after the master hit.
    services.server.route(books, json(R"({"ISBN:978":{"title":"Other"}})"));
    const auto record = services.fetcher()._fetch_data("978");
    QVERIFY(record);
    QCOMPARE(record->value("kitap_adi"), QStringLiteral("Kürk Mantolu Madonna"));
    // The answer body has no "kaynak" key; the label is added on the way to the record.
    QCOMPARE(record->value("kaynak"), QStringLiteral("Selvor Master Künye"));
    QCOMPARE(services.asked(), QStringList{master_path});
}

void TestBookInfoFetcher::sources_are_asked_in_order_data() {
    QTest::addColumn<bool>("with_master");
    QTest::addColumn<QByteArray>("books_answer");
    QTest::addColumn<QStringList>("asked");
    // The volumes request is made even though books already had a title, since the two are merged.
    // Only the search is spared.
    QTest::newRow("books found: google asked, search not")
        << true << QByteArray(R"({"ISBN:978":{"title":"T"}})") << QStringList{master_path, books, volumes};
    // The search replaces a missing books answer, yet it is asked after volumes, not right after
    // books.
    QTest::newRow("books empty: search asked last")
        << true << QByteArray("{}") << QStringList{master_path, books, volumes, search};
    // A null client skips the first step and leaves the rest of the order as it was.
    QTest::newRow("no catalogue client") << false << QByteArray("{}") << QStringList{books, volumes, search};
}

void TestBookInfoFetcher::sources_are_asked_in_order() {
    QFETCH(bool, with_master);
    QFETCH(QByteArray, books_answer);
    QFETCH(QStringList, asked);
    Services services;
    services.server.route(books, json(books_answer));
    services.fetcher("978", with_master)._fetch_data("978");
    QCOMPARE(services.asked(), asked);
}

void TestBookInfoFetcher::the_search_answer_takes_the_books_place() {
    Services services;
    // The books route keeps its empty default, which is what makes the fetcher turn to the search.
    services.server.route(search, json(R"({"docs":[{"title":"Dune","subject":["SF"]}]})"));
    services.server.route(
        volumes,
        json(
            R"({"totalItems":1,"items":[{"volumeInfo":{"title":"Dune GB","categories":["SF","Novel"],"pageCount":600}}]})"));
    // The ISBN passed here differs from the "978" given to the constructor, and the record must
    // carry this one, hyphen included.
    const auto record = services.fetcher()._fetch_data("978-0");
    QVERIFY(record);
    QCOMPARE(record->value("kitap_adi"), QString("Dune"));
    // "SF" comes from the search; volumes offers "SF" and "Novel", of which only "Novel" is new.
    QCOMPARE(record->value("kategori_str"), QString("SF, Novel"));
    // The search answer has no page count, so the volumes value fills the gap.
    QCOMPARE(record->value("sayfa_sayisi"), QString("600"));
    QCOMPARE(record->value("isbn"), QString("978-0"));
}

void TestBookInfoFetcher::nothing_found_is_reported_by_the_thread() {
    Services services;
    BookInfoFetcher fetcher = services.fetcher();
    // Both spies must be connected before start(), or a quick thread could emit before anyone
    // listens.
    QSignalSpy fetched(&fetcher, &BookInfoFetcher::infoFetched);
    QSignalSpy error(&fetcher, &BookInfoFetcher::infoError);
    fetcher.start();
    QTRY_VERIFY_WITH_TIMEOUT(fetcher.isFinished(), test::patience_ms);
    // The thread's end and the arrival of its signal are waited for separately, so the test
    // doesn't depend on which is seen first.
    QTRY_COMPARE_WITH_TIMEOUT(error.size(), 1, test::patience_ms);
    QCOMPARE(error.first().first().toString(), QStringLiteral("Kitap bulunamadı."));
    QVERIFY(fetched.isEmpty());
}

void TestBookInfoFetcher::a_throwing_client_is_logged_and_reported() {
    core::AppLogCapture log;
    // The exception ends the lookup at the first source, so the public hosts need no server behind
    // them.
    BookInfoFetcher fetcher(
        "978", QString(), nullptr, std::make_shared<ThrowingClient>(),
        PublicBookServices(PublicServiceHosts{"http://127.0.0.1:1", "", "http://127.0.0.1:1"}));
    QSignalSpy error(&fetcher, &BookInfoFetcher::infoError);
    fetcher.start();
    QVERIFY(fetcher.wait(test::patience_ms));
    QTRY_COMPARE_WITH_TIMEOUT(error.size(), 1, test::patience_ms);
    QCOMPARE(error.first().first().toString(), QStringLiteral("Hata: katalog çöktü"));
    // The exception's text goes to both the user and the log, each with its own prefix. Comparing
    // the full list also proves that it is logged once.
    QCOMPARE(log.messages(), QStringList{QStringLiteral("BookInfoFetcher hatası: katalog çöktü")});
}

QTEST_GUILESS_MAIN(TestBookInfoFetcher)
#include "tst_book_info_fetcher.moc"
