/*
 * Runs the catalogue client against an HTTP server on the same machine and checks which addresses
 * it accepts, how a found book becomes a record and which answers count as nothing. A lookup test
 * first routes a canned answer, then builds a client on that server's address and reads the
 * returned record, the server's request list or both. Servers are local to a test run, so a
 * request counted for one table row cannot come from another.
 */
#include "catalogue/master_catalog_client.h"
#include "platform/http.h"
#include "support/local_http_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using catalogue::MasterCatalogClient;
using namespace std::chrono_literals;

namespace {

const QString path = QStringLiteral("/api/desktop/master-kunye/");

// The status defaults to 200, so only a caller that needs another one has to name it.
test::LocalHttpServer::Answer json(const QByteArray& body, int status = 200) {
    return {status, "application/json", body};
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it supplies the rows for the slot named before that ending.
class TestMasterCatalogClient : public QObject {
    Q_OBJECT

private slots:
    void accepts_only_safe_addresses_data();
    void accepts_only_safe_addresses();
    void an_empty_address_means_the_default();
    void a_hit_becomes_a_marked_record();
    void a_hit_without_isbn_takes_the_asked_one();
    void anything_but_a_master_hit_answers_nothing_data();
    void anything_but_a_master_hit_answers_nothing();
    void refused_address_and_slow_service_answer_nothing();
};

void TestMasterCatalogClient::accepts_only_safe_addresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://katalog.example/api/" << true;
    QTest::newRow("trimmed https") << "  https://katalog.example/api/ " << true;
    QTest::newRow("local ip") << "http://127.0.0.1:8000/api/" << true;
    QTest::newRow("localhost") << "http://localhost/api/" << true;
    QTest::newRow("plain http elsewhere") << "http://example.org/api/" << false;
    // Everything before the @ is user information, so the host contacted here would be
    // evil.example and not localhost.
    QTest::newRow("user part before another host") << "http://localhost@evil.example/" << false;
    // The host really is localhost; the user part alone is enough to refuse the address.
    QTest::newRow("user part on localhost") << "http://user@localhost/" << false;
    // A check that only looked at how the host begins would let this row and the next one through.
    QTest::newRow("localhost as a prefix of a host") << "http://localhost.evil.example/" << false;
    QTest::newRow("local ip as a prefix of a host") << "http://127.0.0.1.evil.example/" << false;
    QTest::newRow("other scheme") << "ftp://katalog.example/" << false;
    // With three slashes the host part is empty: there is a scheme and a path but nothing to
    // connect to.
    QTest::newRow("no host") << "https:///api" << false;
}

void TestMasterCatalogClient::accepts_only_safe_addresses() {
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    QCOMPARE(MasterCatalogClient(address).is_configured(), accepted);
}

void TestMasterCatalogClient::an_empty_address_means_the_default() {
    // Blanks are trimmed before the test for emptiness, so two spaces give the default address
    // too.
    QCOMPARE(MasterCatalogClient("  ").api_url, MasterCatalogClient::DEFAULT_API_URL);
    QCOMPARE(MasterCatalogClient(" https://k.example/ ").api_url, QString("https://k.example/"));
    QVERIFY(MasterCatalogClient().is_configured());
}

void TestMasterCatalogClient::a_hit_becomes_a_marked_record() {
    test::LocalHttpServer server;
    // The title carries blanks to trim, the page count is a number that must become text, and
    // extra is a key the record must not take over.
    server.route(path,
                 json(R"({"status":"success","source":"master","kitap_adi":" Saatleri Ayarlama Enstitüsü ",
        "yazar":"Ahmet Hamdi Tanpınar","yayinevi":"Dergah","kategori":"Roman","sayfa_sayisi":240,"dil":"Türkçe",
        "isbn":"9789759955731","baski_yili":"1961","kapak_url":"https://x/c.jpg","extra":1})"));
    const auto record = MasterCatalogClient(server.url(path)).lookup(" 9789759955731 ");
    QVERIFY(record);
    // List equality goes by position, so this fixes the order of the fields as well as their
    // names. The answer's kategori becomes kategori_str, and kaynak is added by the client.
    QCOMPARE(record->keys(), (QStringList{"kitap_adi", "yazar", "yayinevi", "baski_yili", "kategori_str",
                                          "sayfa_sayisi", "dil", "kapak_url", "isbn", "kaynak"}));
    QCOMPARE(record->value("kitap_adi"), QStringLiteral("Saatleri Ayarlama Enstitüsü"));
    QCOMPARE(record->value("kategori_str"), QString("Roman"));
    QCOMPARE(record->value("sayfa_sayisi"), QString("240"));
    QCOMPARE(record->value("dil"), QStringLiteral("Türkçe"));
    // The answer held "1961" and a cover address, yet both fields must be present and empty: these
    // two values are not taken over from the service.
    QCOMPARE(record->value("baski_yili"), QString());
    QCOMPARE(record->value("kapak_url"), QString());
    QCOMPARE(record->value("kaynak"), QStringLiteral("Selvor Master Künye"));
    // One JSON POST carrying the trimmed ISBN, with the program's agent name.
    QCOMPARE(server.last_method(), QByteArray("POST"));
    // Comparing parsed objects ignores spacing but still fails on any additional field.
    QCOMPARE(QJsonDocument::fromJson(server.last_body()).object(), (QJsonObject{{"isbn", "9789759955731"}}));
    QCOMPARE(server.last_header("user-agent"), QByteArray("Selvor-Revevariz-Desktop/1.6"));
}

void TestMasterCatalogClient::a_hit_without_isbn_takes_the_asked_one() {
    test::LocalHttpServer server;
    server.route(
        path, json(R"({"status":"success","source":"master","sayfa_sayisi":0,"isbn":false,"yazar":null})"));
    // The answer's isbn is false, so the asked one fills in: trimmed, with its hyphen kept.
    const auto record = MasterCatalogClient(server.url(path)).lookup(" 978-1 ");
    QVERIFY(record);
    QCOMPARE(record->value("isbn"), QString("978-1"));
    // A page count of 0 and a null author both come out as empty text, not as "0" or "null".
    QCOMPARE(record->value("sayfa_sayisi"), QString());
    QCOMPARE(record->value("yazar"), QString());
    // The title was never sent. Status and source alone make a hit; a record may lack everything
    // else.
    QCOMPARE(record->value("kitap_adi"), QString());
}

void TestMasterCatalogClient::anything_but_a_master_hit_answers_nothing_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // With status 200 this body would be a hit, so the three rows below are refused for their
    // status alone.
    const QByteArray hit = R"({"status":"success","source":"master","kitap_adi":"X"})";
    // A check for any 2xx status would not do: 201 is refused even with a good body.
    QTest::newRow("created") << 201 << hit;
    QTest::newRow("bad request") << 400 << hit;
    QTest::newRow("server error") << 500 << hit;
    QTest::newRow("not json") << 200 << QByteArray("<html>hata</html>");
    QTest::newRow("json list") << 200 << QByteArray(R"([{"status":"success","source":"master"}])");
    QTest::newRow("other source") << 200 << QByteArray(R"({"status":"success","source":"openlibrary"})");
    QTest::newRow("no source") << 200 << QByteArray(R"({"status":"success"})");
    QTest::newRow("not found") << 200 << QByteArray(R"({"status":"not_found","source":"master"})");
    // A hit padded with blanks (still JSON) one byte beyond what a lookup answer may hold.
    const qint64 limit = platform::http::limits::lookup_answer.max_bytes;
    // Taking off hit.size() makes the whole body, not just the padding, limit + 1 bytes long.
    QTest::newRow("beyond the size limit") << 200 << hit + QByteArray(limit + 1 - hit.size(), ' ');
}

void TestMasterCatalogClient::anything_but_a_master_hit_answers_nothing() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    test::LocalHttpServer server;
    server.route(path, json(body, status));
    QVERIFY(!MasterCatalogClient(server.url(path)).lookup("978"));
    // One request shows that the answer was fetched and then rejected, and that the client did not
    // ask again.
    QCOMPARE(server.requests().size(), 1);
}

void TestMasterCatalogClient::refused_address_and_slow_service_answer_nothing() {
    test::LocalHttpServer server;
    server.route(path, json(R"({"status":"success","source":"master"})"));
    // The same server reached by a name the client refuses for plain http.
    QString address = server.url(path);
    address.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost@127.0.0.1"));
    QVERIFY(!MasterCatalogClient(address).lookup("978"));
    // The refusal must come before anything is sent, not after an answer.
    QVERIFY(server.requests().isEmpty());
    // Too slow for the time-out: nothing.
    server.route(path, {200, "application/json", R"({"status":"success","source":"master"})", 2000});
    // The server holds its answer for 2000 ms against a time-out of 200 ms, a gap wide enough for
    // a slow machine.
    QVERIFY(!MasterCatalogClient(server.url(path), 200ms).lookup("978"));
}

// Starts a QCoreApplication without a GUI, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMasterCatalogClient)
#include "tst_master_catalog_client.moc"
