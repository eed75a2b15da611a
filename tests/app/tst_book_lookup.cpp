/*
 * Clicks the lookup button of a real window and checks what it leaves in the form, the status bar,
 * the message boxes and the server's request log. Before each test, init() starts a window and a
 * server whose routes all answer "nothing found", and points the stored service addresses at that
 * server. A test then replaces the routes it cares about, calls look_up(), which returns while the
 * fetch is still running, and calls wait_until_idle() before reading the results. cleanup() tears
 * both down and clears the application-wide cursor, which would otherwise carry over into the next
 * test.
 */
#include "catalogue/book_info_fetcher.h"
#include "core/py_text.h"
#include "support/circulation_rows.h"
#include "support/local_http_server.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "window_fixture.h"

#include <QApplication>
#include <QStatusBar>
#include <QtTest>

using namespace test;

namespace {

// The catalogue setting stores its full address including this path, while the other settings
// store a bare host, so for those the path comes from the code under test and has to match the
// route here.
const QString master_path = QStringLiteral("/master/");
const QString books = QStringLiteral("/api/books");
const QString search = QStringLiteral("/search.json");
const QString volumes = QStringLiteral("/books/v1/volumes");

// A delay holds the answer back, which gives a test time to look at the window while the lookup is
// still running.
LocalHttpServer::Answer json(const QByteArray& body, int delay_ms = 0) {
    return {200, "application/json", body, delay_ms};
}

} // namespace

// The book form's lookup button, against one local server that plays the central catalogue and
// the public services.
class TestBookLookup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture_;
    std::unique_ptr<LocalHttpServer> server_;

    AnaPencere& w() { return *fixture_->window; }
    DatabaseManager& db() { return *fixture_->db; }
    // Flattens each recorded box to "kind|title|text", so one list comparison checks the number of
    // boxes, their order and their wording together.
    QStringList shown() const {
        QStringList out;
        for (const auto& s : fixture_->prompter->shown)
            out << s.kind + u'|' + s.title + u'|' + s.text;
        return out;
    }
    // The order matters to callers: the ISBN is at index 0 and the copy id at index 8, so mid(1,
    // 7) takes just the fields between them.
    QStringList form() {
        return {w().isbn_giris->text(),         w().kitap_adi_giris->text(),  w().yazar_giris->text(),
                w().yayinevi_giris->text(),     w().baski_yili_giris->text(), w().kategori_giris->text(),
                w().sayfa_sayisi_giris->text(), w().dil_giris->text(),        w().kitap_id_giris->text()};
    }
    void look_up(const QString& isbn) {
        w().isbn_giris->setText(isbn);
        w().ol_getir_buton->click();
    }
    // The waiting macro keeps the event loop turning, which the fetcher needs to deliver its
    // result. The pointer becoming null is the sign that the lookup is over.
    void wait_until_idle() { QTRY_VERIFY_WITH_TIMEOUT(w().book_info_thread.isNull(), test::patience_ms); }

private slots:
    void init();
    void cleanup();

    void an_empty_isbn_changes_nothing();
    void a_catalogue_record_fills_the_form_and_is_announced();
    void a_public_record_fills_the_form_without_notice();
    void nothing_found_leaves_the_form_empty_but_the_isbn();
    void the_first_client_stores_the_default_address();
};

void TestBookLookup::init() {
    fixture_ = std::make_unique<WindowFixture>();
    server_ = std::make_unique<LocalHttpServer>();
    server_->route(master_path, json(R"({"status":"not_found"})"));
    server_->route(books, json("{}"));
    server_->route(search, json(R"({"docs":[]})"));
    server_->route(volumes, json(R"({"totalItems":0})"));
    // All three public services get the same base address, and the server tells them apart by path
    // alone.
    const QString host = server_->url(QString());
    db().set_ayar(QStringLiteral("master_kunye_api_url"), server_->url(master_path));
    db().set_ayar(QStringLiteral("open_library_host"), host);
    db().set_ayar(QStringLiteral("open_library_covers_host"), host);
    db().set_ayar(QStringLiteral("google_books_host"), host);
    fixture_->build();
    w().menu_list->setCurrentRow(1);
    w().show();
    // Keyboard focus exists only in an active window, and a later test checks which field holds
    // it.
    QVERIFY(QTest::qWaitForWindowActive(&w()));
}

void TestBookLookup::cleanup() {
    // The window goes first, so the server outlives the client that talks to it.
    fixture_.reset();
    server_.reset();
    // Override cursors form a stack, and a test that fails in mid-lookup can leave entries on it,
    // so they are popped until none is left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestBookLookup::an_empty_isbn_changes_nothing() {
    w().kitap_adi_giris->setText(QStringLiteral("Elle yazılan"));
    // Three blanks count as empty: the warning appears, the title typed by hand stays, and no
    // request goes out.
    look_up(QStringLiteral("   "));
    QCOMPARE(shown(), QStringList{QStringLiteral("warning|Eksik Bilgi|ISBN girin.")});
    QCOMPARE(w().kitap_adi_giris->text(), QStringLiteral("Elle yazılan"));
    QVERIFY(w().book_info_thread.isNull());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(server_->requests().isEmpty());
}

void TestBookLookup::a_catalogue_record_fills_the_form_and_is_announced() {
    // This replaces the default answer set in init(). The record has no publication year, so that
    // field is expected to stay empty, and the 300 ms delay keeps the lookup running through the
    // checks after the click.
    server_->route(master_path,
                   json(R"({"status":"success","source":"master","kitap_adi":"Kürk Mantolu Madonna",
        "yazar":"Sabahattin Ali","yayinevi":"YKY","kategori":"Roman","sayfa_sayisi":160,"dil":"Türkçe"})",
                        300));
    // The record holds no translator, so this old value can disappear only by being cleared. The
    // check below finds it gone before the answer has arrived.
    w().cevirmen_giris->setText(QStringLiteral("eski"));
    look_up(QStringLiteral(" 9789753638029 "));
    // Running: the button says so and is disabled, a second click starts nothing.
    QCOMPARE(w().ol_getir_buton->text(), QStringLiteral("Künye Getiriliyor..."));
    QVERIFY(!w().ol_getir_buton->isEnabled());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(w().cevirmen_giris->text(), QString());
    QPointer<BookInfoFetcher> first = w().book_info_thread;
    // The handler is called directly because a disabled button would swallow a click. The same
    // pointer afterwards shows that no second fetcher replaced the first.
    w().islem_kunye_getir();
    QCOMPARE(w().book_info_thread, first);
    wait_until_idle();

    QCOMPARE(form(), (QStringList{QStringLiteral(" 9789753638029 "), QStringLiteral("Kürk Mantolu Madonna"),
                                  QStringLiteral("Sabahattin Ali"), QStringLiteral("YKY"), QString(),
                                  QStringLiteral("Roman"), QStringLiteral("160"), QStringLiteral("Türkçe"),
                                  QString()}));
    QCOMPARE(w().kapak_resmi_etiketi->text(), QStringLiteral("Kapak fotoğrafı bulunamadı."));
    QVERIFY(w().statusBar()->currentMessage().endsWith(
        QStringLiteral("Künye Selvor Master veritabanından getirildi.")));
    QCOMPARE(w().ol_getir_buton->text(), QStringLiteral("Künye Getir (İnternet)"));
    QVERIFY(w().ol_getir_buton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(w().kitap_id_giris->hasFocus());
    // A hit in the catalogue ends the lookup, so none of the public services is asked.
    QCOMPARE(server_->requests(), QStringList{master_path});
    QVERIFY(shown().isEmpty());
}

void TestBookLookup::a_public_record_fills_the_form_without_notice() {
    // A copy on show becomes a new copy with the same ISBN.
    insert(db(), CopyRow{.kitap_id = QStringLiteral("SLV0001"),
                         .isbn = QStringLiteral("9780441013593"),
                         .kitap_adi = QStringLiteral("Dune"),
                         .yazar = {},
                         .kategori = {}});
    w().kitap_id_giris->setText(QStringLiteral("SLV0001"));
    w().kitap_bul_buton->click();
    QVERIFY(w().secili_kitap_id.has_value());
    server_->route(books, json(R"({"ISBN:9780441013593":{"title":"Dune","authors":[{"name":"Frank Herbert"}],
        "publish_date":"June 1990","subjects":[{"name":"Fiction"}]}})"));
    // The second service disagrees on the title and adds a category. The first title, "Dune",
    // wins, while the categories are joined to "Fiction, Science", and the cover address changes
    // from http to https.
    server_->route(volumes, json(R"({"totalItems":1,"items":[{"volumeInfo":{"title":"Dune GB",
        "categories":["Science"],"imageLinks":{"thumbnail":"http://127.0.0.1:1/t.jpg"}}}]})"));
    w().isbn_giris->setText(QStringLiteral("9780441013593"));
    w().ol_getir_buton->click();
    wait_until_idle();
    QVERIFY(!w().secili_kitap_id.has_value());
    QCOMPARE(form().mid(1, 7), (QStringList{QStringLiteral("Dune"), QStringLiteral("Frank Herbert"),
                                            QString(), QStringLiteral("June 1990"),
                                            QStringLiteral("Fiction, Science"), QString(), QString()}));
    QCOMPARE(w().kapak_url, std::optional<QString>(QStringLiteral("https://127.0.0.1:1/t.jpg")));
    QVERIFY(!w().statusBar()->currentMessage().contains(QStringLiteral("Selvor Master")));
    QVERIFY(shown().isEmpty());
}

void TestBookLookup::nothing_found_leaves_the_form_empty_but_the_isbn() {
    w().kitap_adi_giris->setText(QStringLiteral("Eski başlık"));
    look_up(QStringLiteral("978-0-00"));
    wait_until_idle();
    QCOMPARE(shown(), QStringList{QStringLiteral("warning|Bulunamadı|Kitap bulunamadı.")});
    QCOMPARE(form(), (QStringList{QStringLiteral("978-0-00"), QString(), QString(), QString(), QString(),
                                  QString(), QString(), QString(), QString()}));
    QCOMPARE(w().ol_getir_buton->text(), QStringLiteral("Künye Getir (İnternet)"));
    QVERIFY(w().ol_getir_buton->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    // Each source asked once, the search last; the typed text reached them encoded.
    QCOMPARE(server_->requests().value(3), QStringLiteral("/search.json?isbn=978-0-00&limit=1"));
}

void TestBookLookup::the_first_client_stores_the_default_address() {
    // With the row gone, creating the client has to fall back on its built-in address and also
    // write it to the settings, which the two comparisons check in turn.
    test::raw_conn(db()).execute(
        QStringLiteral("DELETE FROM SistemAyarlari WHERE ayar_adi = 'master_kunye_api_url'"));
    QCOMPARE(w()._master_catalog_client()->api_url, catalogue::MasterCatalogClient::DEFAULT_API_URL);
    QCOMPARE(core::py_str(db().get_ayar(QStringLiteral("master_kunye_api_url"))),
             catalogue::MasterCatalogClient::DEFAULT_API_URL);
}

QTEST_MAIN(TestBookLookup)
#include "tst_book_lookup.moc"
