/*
 * Checks how the database manager keeps the book copies: adding, editing, state changes, deletion,
 * shared edits of several copies, shelf changes in bulk, and the listings. init gives each test a
 * new database and manager, and cleanup takes them down in reverse order. The tests act through
 * the manager and use the raw connection to prepare what it does not offer, to force failures and
 * to count rows. Two rules run through the file: a write that fails leaves neither partial changes
 * nor an open transaction, and listings that read in steps must give the same rows in the same
 * order as one read.
 */
#include "core/clock.h"
#include "support/export_rows.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

QString text(const char* s) {
    return QString::fromUtf8(s);
}

// The full answer of a successful add. Preparation steps compare against it too, so a test stops
// early when its data could not be stored.
const QString added = text("BASARILI: Kitap eklendi.");

// Adds a copy whose catalogue fields are derived from its id and title.
QString add(DatabaseManager& db, const QString& id, const QVariant& title, const QString& isbn = text("978"),
            const QString& author = text("Yazar")) {
    // The null variant is the translator, which shows how a missing field is stored. Shelf and
    // cover contain the id, so two copies always differ there and a test can tell which fields
    // were carried over.
    return db.add_book(id, isbn, title, author, text("Yayınevi"), text("2020"), text("Roman"), QVariant(),
                       text("120"), text("Türkçe"), QString(text("R-") + id),
                       QString(text("http://kapak/") + id));
}

// Dereferences the result without a check, so it may be called just for ids known to be stored.
sql::Row copy_row(DatabaseManager& db, const QString& id) {
    return *db.find_book_by_id(id);
}

QStringList column(const sql::Rows& rows, const QString& name) {
    QStringList values;
    for (const sql::Row& row : rows)
        values << row[name].toString();
    return values;
}

// Writes a loan past the manager, with the copy's id as the borrower's school number so that
// borrowers of different copies do not collide. An open loan has a NULL teslim_tarihi. The copy's
// durum is not touched; a test that needs it changed must set it itself.
void add_loan(DatabaseManager& db, const QString& kitap_id, bool open) {
    const qint64 borrower =
        test::raw_conn(db)
            .execute(text("INSERT INTO Ogrenciler (okul_no, ad, soyad) VALUES (?, 'A', 'B')"), {kitap_id})
            .lastrowid();
    test::raw_conn(db).execute(
        text("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, son_teslim_tarihi, "
             "teslim_tarihi) VALUES (?, ?, '2025-01-01', '2025-01-15', ?)"),
        {kitap_id, borrower, open ? QVariant() : QVariant(text("2025-01-10"))});
    // Without the commit the next manager call would find a transaction already open, which some
    // of them refuse.
    test::raw_conn(db).commit();
}

// Many copies at once, ids "T0000".."T<n-1>", titles "Eski".
QStringList add_many(DatabaseManager& db, int n) {
    QStringList ids;
    QList<sql::Params> rows;
    for (int i = 0; i < n; ++i) {
        // Zero padding to four places, as in T0007, keeps the ids in counting order when they are
        // sorted as text, up to 10000 copies.
        ids << QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0'));
        rows << sql::Params{ids.last(), text("R-eski")};
    }
    test::raw_conn(db).cursor().executemany(
        text("INSERT INTO Kitaplar (kitap_id, kitap_adi, raf_no, isbn) VALUES (?, 'Eski', ?, "
             "'111')"),
        rows);
    test::raw_conn(db).commit();
    return ids;
}

// Makes any update of one chosen copy fail. The trigger is TEMP, so it belongs to this connection
// and vanishes with it, and its fixed name allows one per connection. ABORT undoes the failing
// statement but not earlier ones in the same transaction, so what remains afterwards shows whether
// the manager rolled back. SQLite takes no bound parameters in a trigger, hence the id is joined
// into the text.
void fail_updates_of(DatabaseManager& db, const QString& kitap_id) {
    test::raw_conn(db).execute(
        text("CREATE TEMP TRIGGER kopya_engeli BEFORE UPDATE ON Kitaplar WHEN OLD.kitap_id = '") + kitap_id +
        text("' BEGIN SELECT RAISE(ABORT, 'zorla hata'); END"));
}

// Expects a statement that yields a row, as COUNT(*) does even on an empty table; the result of
// fetchone is dereferenced unchecked.
qint64 count(DatabaseManager& db, const QString& statement) {
    return test::raw_conn(db).execute(statement).fetchone()->at(0).toLongLong();
}

} // namespace

class TestDbBooks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void add_stores_shelf_state_and_day();
    void add_refusals();
    void update_and_state_of_unknown_id_succeed();
    void state_failure_is_answered();
    void delete_rules();
    void sync_copies_only_shared_fields();
    void sync_failure_in_second_statement_changes_nothing();
    void sync_with_many_copies_is_all_or_nothing();
    void sync_refused_inside_an_open_transaction();
    void bulk_shelf_change_counts_and_chunks();
    void bulk_shelf_failure_changes_nothing();
    void reads_and_search();
    void tied_titles_keep_their_stored_order_data();
    void tied_titles_keep_their_stored_order();
    void a_read_in_steps_answers_the_rows_of_one_read_data();
    void a_read_in_steps_answers_the_rows_of_one_read();
    void a_read_in_steps_stops_when_told();
    void other_copies_of_isbn_data();
    void other_copies_of_isbn();

private:
    // Declared before db, so that it is also destroyed after it: the manager works on the database
    // that temp provides.
    std::unique_ptr<test::TempDatabase> temp;
    std::unique_ptr<DatabaseManager> db;
};

// Qt Test calls this before each test function and again before each data row, so rows never see
// one another's copies.
void TestDbBooks::init() {
    temp = std::make_unique<test::TempDatabase>();
    db = temp->open();
}

void TestDbBooks::cleanup() {
    // The manager has to go first, so that its connection is closed before the database under it
    // is given up.
    db.reset();
    temp.reset();
}

void TestDbBooks::add_stores_shelf_state_and_day() {
    core::ScopedClock clock(
        std::make_shared<core::FixedClock>(QDateTime(QDate(2025, 3, 9), QTime(23, 59, 59))));
    QCOMPARE(add(*db, text("SLV0001"), text("Çalıkuşu")), added);
    const sql::Row row = copy_row(*db, text("SLV0001"));
    QCOMPARE(row[u"durum"].toString(), STATUS_RAFTA);
    QCOMPARE(row[u"kayit_tarihi"].toString(), text("2025-03-09"));
    QCOMPARE(row[u"kitap_adi"].toString(), text("Çalıkuşu"));
    QCOMPARE(row[u"raf_no"].toString(), text("R-SLV0001"));
    // A missing field is stored as NULL and not as an empty text.
    QVERIFY(row[u"cevirmen"].isNull());
}

void TestDbBooks::add_refusals() {
    QCOMPARE(add(*db, text("K1"), text("Birinci")), added);
    QCOMPARE(add(*db, text("K1"), text("İkinci")), text("HATA: Bu Kitap ID zaten kayıtlı."));
    // The refused add must not overwrite the copy that already holds the id.
    QCOMPARE(copy_row(*db, text("K1"))[u"kitap_adi"].toString(), text("Birinci"));
    QVERIFY(!test::raw_conn(*db).in_transaction());

    // A null title breaks a different constraint than a repeated id does. The answer must
    // therefore carry the database's own text and not the message for a taken id.
    const QString no_title = add(*db, text("K2"), QVariant());
    QVERIFY2(no_title.startsWith(text("HATA: ")), qPrintable(no_title));
    QVERIFY2(no_title != text("HATA: Bu Kitap ID zaten kayıtlı."), "a missing title is not a taken id");
    QVERIFY2(no_title.contains(text("NOT NULL")), qPrintable(no_title));
    QVERIFY(!db->find_book_by_id(text("K2")));
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

void TestDbBooks::update_and_state_of_unknown_id_succeed() {
    QCOMPARE(add(*db, text("K1"), text("Kitap")), added);
    // An update that matches no row is no error to SQL, and the manager reports it as success too.
    // Callers cannot learn from the answer whether the copy exists; the count below shows that
    // none was created.
    QCOMPARE(db->update_book(text("YOK"), text("1"), text("T"), text("Y"), QVariant(), QVariant(), QVariant(),
                             QVariant(), QVariant(), QVariant(), text("R"), QVariant()),
             text("BASARILI: Kitap güncellendi."));
    QVERIFY(db->update_book_status(text("YOK"), STATUS_KAYIP).is_true);
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Kitaplar")), qint64(1));

    QCOMPARE(db->update_book(text("K1"), text("979"), text("Yeni Ad"), text("Yeni Yazar"), text("Y"),
                             text("2021"), text("K"), text("Çevirmen"), text("99"), text("İngilizce"),
                             text("R-9"), text("u")),
             text("BASARILI: Kitap güncellendi."));
    const sql::Row row = copy_row(*db, text("K1"));
    QCOMPARE(row[u"isbn"].toString(), text("979"));
    QCOMPARE(row[u"raf_no"].toString(), text("R-9"));
    QCOMPARE(row[u"cevirmen"].toString(), text("Çevirmen"));
    // Editing a book has no argument for durum and leaves it alone; the state changes through
    // update_book_status.
    QCOMPARE(row[u"durum"].toString(), STATUS_RAFTA);

    // The state is stored as given, without a check against the known states.
    QVERIFY(db->update_book_status(text("K1"), text("herhangi bir metin")).is_true);
    QCOMPARE(copy_row(*db, text("K1"))[u"durum"].toString(), text("herhangi bir metin"));
    const QString missing_title =
        db->update_book(text("K1"), text("979"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    QVERIFY2(missing_title.startsWith(text("HATA: ")), qPrintable(missing_title));
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

void TestDbBooks::state_failure_is_answered() {
    // With the connection closed the update is bound to fail, which shows that this method turns a
    // database error into an answer and does not throw, unlike the sync and shelf methods.
    test::raw_conn(*db).close();
    const auto answer = db->update_book_status(text("K1"), STATUS_RAFTA);
    QVERIFY(!answer.is_true);
    QVERIFY(answer.text.startsWith(text("Durum güncelleme hatası: ")));
}

// Goes through the possible answers: unknown id, on loan, returned but with a history, and
// deletable. A copy on loan also has a loan record, so the expected message shows that the loan is
// reported ahead of the history.
void TestDbBooks::delete_rules() {
    const QString refused_on_loan = text("HATA: Kitap şu anda bir öğrencide, silemezsiniz.");
    QCOMPARE(db->delete_book(text("YOK")), text("HATA: Kitap bulunamadı."));

    QCOMPARE(add(*db, text("ODUNC"), text("A")), added);
    add_loan(*db, text("ODUNC"), true);
    // The helper wrote just the loan record, so the state is set here to make the copy look lent
    // in both places.
    QVERIFY(db->update_book_status(text("ODUNC"), STATUS_ODUNC_VERILDI).is_true);
    QCOMPARE(db->delete_book(text("ODUNC")), refused_on_loan);

    // Lent and returned: the loan history keeps the copy.
    QCOMPARE(add(*db, text("GECMIS"), text("B")), added);
    add_loan(*db, text("GECMIS"), false);
    QCOMPARE(db->delete_book(text("GECMIS")), text("HATA: Kitabın ödünç geçmişi var, silemezsiniz."));
    QVERIFY(db->find_book_by_id(text("GECMIS")));
    QVERIFY(!test::raw_conn(*db).in_transaction());

    QCOMPARE(add(*db, text("YENI"), text("C"), text("555")), added);
    // A reservation refers to an ISBN and not to a copy. It needs a borrower row, and it must
    // outlive the deletion of the last copy with that ISBN.
    const qint64 reserver =
        test::raw_conn(*db)
            .execute(text("INSERT INTO Ogrenciler (okul_no, ad, soyad) VALUES ('r', 'A', 'B')"))
            .lastrowid();
    test::raw_conn(*db).execute(
        text("INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih) VALUES ('555', ?, '2025-01-01')"),
        {reserver});
    // Committed so that delete_book does not meet these inserts as a pending transaction.
    test::raw_conn(*db).commit();
    QCOMPARE(db->delete_book(text("YENI")), text("BASARILI: Kitap silindi."));
    QVERIFY(!db->find_book_by_id(text("YENI")));
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Rezervasyonlar WHERE isbn = '555'")), qint64(1));
}

void TestDbBooks::sync_copies_only_shared_fields() {
    core::ScopedClock clock(std::make_shared<core::FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(9, 0))));
    QCOMPARE(add(*db, text("S"), text("Eski")), added);
    QCOMPARE(add(*db, text("C1"), text("Eski")), added);
    QCOMPARE(add(*db, text("C2"), text("Eski")), added);
    // C1 gets a state unlike that of S, so a sync that copied durum as well would be noticed.
    db->update_book_status(text("C1"), STATUS_ODUNC_VERILDI);

    // The count is 2: the source S and the copy C1. HAYALET has no row, so it adds nothing and
    // causes no error.
    QCOMPARE(db->update_book_and_sync_isbn_copies(text("S"), text("978-yeni"), text("Yeni"), text("Y2"),
                                                  text("P2"), text("2022"), text("K2"), text("Ç2"),
                                                  text("200"), text("Dil2"), text("RAF-S"), text("kapak2"),
                                                  {text("C1"), text("HAYALET")}),
             qint64(2));
    const sql::Row source = copy_row(*db, text("S"));
    QCOMPARE(source[u"isbn"].toString(), text("978-yeni"));
    QCOMPARE(source[u"raf_no"].toString(), text("RAF-S"));
    const sql::Row synced = copy_row(*db, text("C1"));
    // These nine fields describe the book and are carried over. ISBN, shelf, state and day of
    // entry belong to the single copy and are checked to be unchanged below.
    for (const char* field : {"kitap_adi", "yazar", "yayinevi", "baski_yili", "kategori", "cevirmen",
                              "sayfa_sayisi", "dil", "kapak_url"})
        QCOMPARE(synced[text(field)], source[text(field)]);
    QCOMPARE(synced[u"isbn"].toString(), text("978"));
    QCOMPARE(synced[u"raf_no"].toString(), text("R-C1"));
    QCOMPARE(synced[u"durum"].toString(), STATUS_ODUNC_VERILDI);
    QCOMPARE(synced[u"kayit_tarihi"].toString(), text("2024-05-01"));
    // C2 has the same old ISBN but was not named in the list, and the list alone decides which
    // copies are changed.
    QCOMPARE(copy_row(*db, text("C2"))[u"kitap_adi"].toString(), text("Eski"));

    // With an empty list the source is still updated, yet the answer is 0, so 0 must not be read
    // as nothing written.
    QCOMPARE(db->update_book_and_sync_isbn_copies(text("C2"), text("978"), text("Tek"), QVariant(),
                                                  QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                                  QVariant(), QVariant(), QVariant(), {}),
             qint64(0));
    QCOMPARE(copy_row(*db, text("C2"))[u"kitap_adi"].toString(), text("Tek"));
    QCOMPARE(copy_row(*db, text("C1"))[u"kitap_adi"].toString(), text("Yeni"));
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

void TestDbBooks::sync_failure_in_second_statement_changes_nothing() {
    QCOMPARE(add(*db, text("S"), text("Eski")), added);
    QCOMPARE(add(*db, text("C1"), text("Eski")), added);
    // The source is updated first and C1 after it, so the failure comes when S has already been
    // changed.
    fail_updates_of(*db, text("C1"));

    QVERIFY_THROWS_EXCEPTION(sql::Error, db->update_book_and_sync_isbn_copies(
                                             text("S"), text("999"), text("Yeni"), QVariant(), QVariant(),
                                             QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                             QVariant(), QVariant(), {text("C1")}));
    QVERIFY(!test::raw_conn(*db).in_transaction());
    // The change to S had succeeded by itself; its old title and ISBN show that the whole
    // transaction was rolled back.
    QCOMPARE(copy_row(*db, text("S"))[u"kitap_adi"].toString(), text("Eski"));
    QCOMPARE(copy_row(*db, text("S"))[u"isbn"].toString(), text("978"));
    QCOMPARE(copy_row(*db, text("C1"))[u"kitap_adi"].toString(), text("Eski"));
}

void TestDbBooks::sync_with_many_copies_is_all_or_nothing() {
    QCOMPARE(add(*db, text("S"), text("Eski")), added);
    const QStringList copies = add_many(*db, 1500);

    // The list has 1501 entries because the first id is repeated at the end. Counted once each,
    // the 1500 copies and the source give 1501.
    QCOMPARE(db->update_book_and_sync_isbn_copies(text("S"), text("111"), text("Yeni"), QVariant(),
                                                  QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                                  QVariant(), text("RAF"), QVariant(),
                                                  copies + QStringList{copies.first()}),
             qint64(1501));
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Kitaplar WHERE kitap_adi = 'Yeni'")), qint64(1501));
    // The new shelf RAF went to the source alone; the 1500 copies keep theirs.
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Kitaplar WHERE raf_no = 'R-eski'")), qint64(1500));

    fail_updates_of(*db, copies.last()); // in the last statement of the run
    QVERIFY_THROWS_EXCEPTION(sql::Error, db->update_book_and_sync_isbn_copies(
                                             text("S"), text("111"), text("Daha Yeni"), QVariant(),
                                             QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                             QVariant(), QVariant(), QVariant(), copies));
    // None of the rows shows the title of the failed run, so statements that had already succeeded
    // for earlier copies were undone as well.
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Kitaplar WHERE kitap_adi = 'Yeni'")), qint64(1501));
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

void TestDbBooks::sync_refused_inside_an_open_transaction() {
    QCOMPARE(add(*db, text("S"), text("Eski")), added);
    // This insert leaves a transaction open. The sync could not roll back its own changes without
    // taking this write along, so it throws and the source stays as it was.
    test::raw_conn(*db).execute(text("INSERT INTO SistemAyarlari VALUES ('bekleyen', '1')"));
    QVERIFY_THROWS_EXCEPTION(
        sql::Error, db->update_book_and_sync_isbn_copies(text("S"), text("1"), text("Yeni"), QVariant(),
                                                         QVariant(), QVariant(), QVariant(), QVariant(),
                                                         QVariant(), QVariant(), QVariant(), QVariant(), {}));
    QVERIFY(!test::raw_conn(*db).in_transaction());
    QCOMPARE(copy_row(*db, text("S"))[u"kitap_adi"].toString(), text("Eski"));
}

void TestDbBooks::bulk_shelf_change_counts_and_chunks() {
    test::raw_conn(*db).close();
    // On a closed connection any statement would throw, so the 0 shows that an empty list returns
    // before the database is touched.
    QCOMPARE(db->bulk_update_book_shelves({}, text("A1")), qint64(0)); // no statement at all
    // The new manager is opened before the old one is destroyed by the assignment.
    db = temp->open();

    const QStringList copies = add_many(*db, 1500);
    QStringList scanned = copies;
    scanned << text("YOK-1") << copies[3] << text("YOK-2"); // unknown ids and a repeat are not counted
    // 1503 ids go in and 1500 rows are counted. That many exceed 999, a common SQLite limit for
    // bound parameters, so the work is split. The repeat of copies[3] stands far from its first
    // place and can land in another part, where adding up changed rows would count it twice.
    QCOMPARE(db->bulk_update_book_shelves(scanned, text("B-12")), qint64(1500));
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Kitaplar WHERE raf_no = 'B-12'")), qint64(1500));
    QVERIFY(!test::raw_conn(*db).in_transaction());
    QCOMPARE(db->bulk_update_book_shelves({text("YOK")}, text("C")), qint64(0));
}

void TestDbBooks::bulk_shelf_failure_changes_nothing() {
    const QStringList copies = add_many(*db, 1200);
    // The last id fails, so earlier parts of the 1200 have already been written when the error
    // comes and have to be undone.
    fail_updates_of(*db, copies.last());
    QVERIFY_THROWS_EXCEPTION(sql::Error, db->bulk_update_book_shelves(copies, text("Z")));
    QVERIFY(!test::raw_conn(*db).in_transaction());
    QCOMPARE(count(*db, text("SELECT COUNT(*) FROM Kitaplar WHERE raf_no = 'Z'")), qint64(0));
}

namespace {

// The books report's rows, read as the report reads them.
sql::Rows books_report(DatabaseManager& db) {
    // The report hands its rows to a sink instead of returning them; export_rows supplies the sink
    // and collects them for comparison.
    return test::export_rows([&](const ExportReading::Sink& sink) { db.export_reading().books(sink); }).rows;
}

} // namespace

void TestDbBooks::reads_and_search() {
    QVERIFY(books_report(*db).isEmpty());
    QVERIFY(!db->find_book_by_isbn_any(text("978")));
    add(*db, text("K3"), text("abc defter"), text("1"), text("Orhan"));
    add(*db, text("K1"), text("ABC Kitabı"), text("2"), text("Sait"));
    add(*db, text("K2"), text("Şeker"), text("3"), text("Ayşe"));
    // A lost copy still appears in the listings below, so they do not filter by state.
    db->update_book_status(text("K2"), STATUS_KAYIP);

    const sql::Rows all = books_report(*db);
    // Titles sort by character code: "ABC Kitabı" comes before "abc defter" because A precedes a,
    // and Ş follows the ASCII letters.
    QCOMPARE(column(all, text("kitap_id")), QStringList({text("K1"), text("K3"), text("K2")}));
    // Names are compared in order, so adding, removing or moving a column in the report fails
    // here.
    QCOMPARE(all.first().names(),
             QStringList({text("kitap_id"), text("isbn"), text("kitap_adi"), text("yazar"), text("yayinevi"),
                          text("baski_yili"), text("kategori"), text("cevirmen"), text("sayfa_sayisi"),
                          text("dil"), text("raf_no"), text("durum"), text("kapak_url")}));
    QCOMPARE(column(db->get_barcode_label_data(), text("kitap_id")),
             QStringList({text("K1"), text("K2"), text("K3")}));
    QCOMPARE((*db->find_book_by_isbn_any(text("3")))[u"kitap_id"].toString(), text("K2"));

    const sql::Rows everything = db->search_books(QString(), QString());
    QCOMPARE(column(everything, text("kitap_id")), QStringList({text("K1"), text("K3"), text("K2")}));
    QCOMPARE(everything.first().names(),
             QStringList({text("kitap_id"), text("isbn"), text("kitap_adi"), text("yazar"), text("raf_no"),
                          text("durum"), text("kapak_url")}));
    // The search matches part of the title and ignores case for ASCII letters, so "abc" finds both
    // spellings.
    QCOMPARE(column(db->search_books(text("abc"), QString()), text("kitap_id")),
             QStringList({text("K1"), text("K3")}));
    // When both texts are given, both must match: K1 has the title but not the author.
    QCOMPARE(column(db->search_books(text("abc"), text("orh")), text("kitap_id")), QStringList({text("K3")}));
    QVERIFY(db->search_books(text("şeker"), QString()).isEmpty()); // ş does not find Ş
    QCOMPARE(column(db->search_books(text("Şek"), QString()), text("kitap_id")), QStringList({text("K2")}));
}

void TestDbBooks::tied_titles_keep_their_stored_order_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<bool>("every_column");
    QTest::newRow("book list") << QString() << QString() << false;
    QTest::newRow("title search") << text("aynı") << QString() << false;
    QTest::newRow("author search") << QString() << text("Yazar") << false;
    QTest::newRow("every column") << QString() << QString() << true;
}

void TestDbBooks::tied_titles_keep_their_stored_order() {
    // Stored in an order that neither the ids nor any other listed column follows.
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(bool, every_column);
    add(*db, text("K9"), text("aynı kitap"), text("3"), text("Yazar C"));
    add(*db, text("K1"), text("aynı kitap"), text("1"), text("Yazar A"));
    add(*db, text("K0"), text("başka"), text("0"), text("Yazar 0"));
    add(*db, text("K5"), text("aynı kitap"), text("2"), text("Yazar B"));
    db->update_book_status(text("K9"), STATUS_KAYIP);
    const sql::Rows rows = every_column ? books_report(*db) : db->search_books(title, author);
    // Stored as K9, K1, K0, K5. The three equal titles keep that order, while their ids, ISBNs and
    // authors would each sort them otherwise. K0 has a later title, so it comes last where the
    // title is not searched for.
    QStringList expected{text("K9"), text("K1"), text("K5")};
    if (title.isEmpty())
        expected << text("K0");
    QCOMPARE(column(rows, text("kitap_id")), expected);
}

namespace {

// Turns rows into maps that can be compared as whole lists. A map loses the order of the columns,
// so tests that care about it compare names() separately.
QList<QVariantMap> maps_of(const sql::Rows& rows) {
    QList<QVariantMap> maps;
    for (const sql::Row& row : rows)
        maps << row.to_map();
    return maps;
}

// Ties across step boundaries: the steps go on from a title, past its rows already read.
void add_tied_titles(DatabaseManager& db) {
    // Sorted by title the ids read K5, then K9 K7 K0 K8 K4 for "aynı kitap", K1 K3 K6 for "başka",
    // and K2. With two rows a step the first step is K5 K9 and ends inside the tie: going on after
    // the title would lose four rows, and going on from it would repeat K9.
    const QStringList ids{text("K9"), text("K1"), text("K7"), text("K0"), text("K5"),
                          text("K3"), text("K8"), text("K2"), text("K6"), text("K4")};
    const QStringList titles{text("aynı kitap"), text("başka"),     text("aynı kitap"), text("aynı kitap"),
                             text("Ayna"),       text("başka"),     text("aynı kitap"), text("Çınar"),
                             text("başka"),      text("aynı kitap")};
    for (int i = 0; i < ids.size(); ++i)
        add(db, ids[i], titles[i], QString::number(i), text("Yazar %1").arg(i % 3));
}

} // namespace

void TestDbBooks::a_read_in_steps_answers_the_rows_of_one_read_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<int>("rows_per_step");
    QTest::newRow("one row a step") << QString() << QString() << 1;
    QTest::newRow("steps ending inside a tie") << QString() << QString() << 2;
    QTest::newRow("steps of three") << QString() << QString() << 3;
    // Ten rows fill two steps of five exactly, so no short step marks the end and the reader must
    // not fail or repeat rows there.
    QTest::newRow("rows a multiple of the step") << QString() << QString() << 5;
    QTest::newRow("one step holds all") << QString() << QString() << 50;
    QTest::newRow("title search") << text("kitap") << QString() << 2;
    QTest::newRow("author search") << QString() << text("Yazar 1") << 1;
    QTest::newRow("nothing found") << text("yok") << QString() << 2;
}

void TestDbBooks::a_read_in_steps_answers_the_rows_of_one_read() {
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(int, rows_per_step);
    add_tied_titles(*db);
    const sql::Rows whole = db->search_books(title, author);
    // The callback answers whether to read on; here it never stops the reading, so the result must
    // be complete.
    const auto every_step = [] {
        return true;
    };
    const sql::Rows stepped = db->search_books_in_steps(title, author, every_step, rows_per_step);
    // An empty result has no first row to ask for names, hence the check on both sides before the
    // lists are compared.
    QCOMPARE(stepped.isEmpty() ? QStringList() : stepped.first().names(),
             whole.isEmpty() ? QStringList() : whole.first().names());
    QCOMPARE(maps_of(stepped), maps_of(whole));
    // The reports take no search text, so they can be compared just in the rows that list
    // everything.
    if (title.isEmpty() && author.isEmpty()) {
        // The books report, with every column, lists the copies in the same order.
        QCOMPARE(column(books_report(*db), text("kitap_id")), column(whole, text("kitap_id")));
        // The barcode list steps by id, and its report gives the same rows.
        QCOMPARE(maps_of(db->get_barcode_label_data({}, rows_per_step)),
                 maps_of(db->get_barcode_label_data()));
        QCOMPARE(maps_of(test::export_rows([&](const ExportReading::Sink& sink) {
                             db->export_reading().barcode_list(sink);
                         }).rows),
                 maps_of(db->get_barcode_label_data()));
    }
}

void TestDbBooks::a_read_in_steps_stops_when_told() {
    add_tied_titles(*db);
    int steps_allowed = 2;
    const auto two_steps = [&] {
        // Returns true at the first call (2 > 1) and false at the second (1 > 1). Asked after each
        // step, it lets two steps of three through, hence the first six rows. A stopped read
        // returns what it has gathered and not an empty list.
        return steps_allowed-- > 1;
    };
    const sql::Rows rows = db->search_books_in_steps(QString(), QString(), two_steps, 3);
    QCOMPARE(maps_of(rows), maps_of(db->search_books(QString(), QString())).mid(0, 6));
}

void TestDbBooks::other_copies_of_isbn_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("normal_form");
    QTest::addColumn<bool>("found");
    const QString normal = text("9786051X");
    QTest::newRow("hyphens and a small x") << QVariant(text("978-605-1x")) << normal << true;
    QTest::newRow("blanks") << QVariant(text(" 978 605 1 X")) << normal << true;
    QTest::newRow("another digit") << QVariant(text("978-605-2x")) << normal << false;
    // A longer number must not match because it merely begins like the one sought.
    QTest::newRow("one digit more") << QVariant(text("97860511X")) << normal << false;
    QTest::newRow("prefix and letters dropped") << QVariant(text("ISBN 978-605-1X ciltli")) << normal << true;
    QTest::newRow("prefix, another number") << QVariant(text("ISBN 9786052X")) << normal << false;
    // The tab is dropped, digits of other scripts are kept as they are, and x becomes X. They are
    // not converted to ASCII digits, as the next row shows.
    QTest::newRow("tab and other scripts' digits") << QVariant(text("٣\t²x")) << text("٣²X") << true;
    QTest::newRow("other script's digit is not the ASCII one")
        << QVariant(text("٣²X")) << text("3²X") << false;
    // Joined from parts because text() stops at the first NUL. Handling the value as a C string
    // would drop the 99 and make it equal to the normal form.
    const QString with_nul = normal + QChar(u'\0') + text("99");
    QTest::newRow("characters after a NUL count") << QVariant(with_nul) << text("9786051X99") << true;
    QTest::newRow("characters after a NUL differ") << QVariant(with_nul) << normal << false;
    QTest::newRow("stored as bytes") << QVariant(QByteArray("978-605-1x")) << normal << true;
    // A copy without an ISBN has the empty form, so asking with an empty text finds the other
    // copies that have none.
    QTest::newRow("none has the empty form") << QVariant() << QString() << true;
}

void TestDbBooks::other_copies_of_isbn() {
    QFETCH(QVariant, stored);
    QFETCH(QString, normal_form);
    QFETCH(bool, found);
    // Both copies get the same stored value and K0 asks, so the expected result is K1 or nothing.
    for (const QString& id : {text("K0"), text("K1")})
        QCOMPARE(db->add_book(id, stored, text("Kitap"), {}, {}, {}, {}, {}, {}, {}, {}, {}), added);
    // The asking copy is never among the others, though its ISBN is the same.
    QCOMPARE(column(db->find_other_copies_of_isbn(text("K0"), normal_form), text("kitap_id")),
             found ? QStringList{text("K1")} : QStringList());
}

QTEST_GUILESS_MAIN(TestDbBooks)
#include "tst_db_books.moc"
