/*
 * Tests BookService against a real temporary SQLite database: loading, saving, listing, searching
 * and deleting copies, and moving many to a new shelf. Each test, and each data row, starts with a
 * fresh database. Helpers write the starting rows straight through the raw connection and commit
 * them, then the service is called, and both its ServiceResult and the stored rows are checked.
 * Failures are forced on that same connection by a trigger, a replaced LIKE function or closing
 * it, which shows whether a failed operation leaves the data as it was.
 */
#include "services/book_service.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

#include <sqlite3.h>

namespace {

using Fields = QVariantMap;

// Stores one copy with the given columns; kitap_adi defaults to "Kitap".
void put(DatabaseManager& db, const QString& id, Fields fields = {}) {
    // Overrides any kitap_id among the given fields, so the id argument wins.
    fields.insert(QStringLiteral("kitap_id"), id);
    if (!fields.contains(QStringLiteral("kitap_adi")))
        fields.insert(QStringLiteral("kitap_adi"), QStringLiteral("Kitap"));
    // QVariantMap returns keys and values in the same key order, so each placeholder meets its own
    // column. Column names go into the SQL text, because only values can be bound.
    const QStringList columns = fields.keys();
    test::raw_conn(db).execute(
        QStringLiteral("INSERT INTO Kitaplar (%1) VALUES (%2)")
            .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')),
        fields.values());
    // Without the commit, a rollback inside the service would take the prepared rows away too.
    test::raw_conn(db).commit();
}

// The copy must exist: the lookup result is dereferenced without a check.
QVariant stored(DatabaseManager& db, const QString& id, const QString& column) {
    return (*db.find_book_by_id(id))[column];
}

// COUNT gives one row even for an empty table, so there is a row to dereference.
qint64 copy_count(DatabaseManager& db) {
    return test::raw_conn(db)
        .execute(QStringLiteral("SELECT COUNT(*) FROM Kitaplar"))
        .fetchone()
        ->at(0)
        .toLongLong();
}

// Lends the copy to a new student; an open loan also puts the copy in the on-loan state.
void lend(DatabaseManager& db, const QString& kitap_id, bool open) {
    // The copy id doubles as the school number, which gives each lent copy a student of its own.
    // The new row id then ties the loan to that student.
    const qint64 borrower =
        test::raw_conn(db)
            .execute(QStringLiteral("INSERT INTO Ogrenciler (okul_no, ad, soyad) VALUES (?, 'A', 'B')"),
                     {kitap_id})
            .lastrowid();
    // A null return date marks the loan as open; a closed one gets 2025-01-10, before its due
    // date.
    test::raw_conn(db).execute(
        QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, "
                       "son_teslim_tarihi, teslim_tarihi) VALUES (?, ?, '2025-01-01', "
                       "'2025-01-15', ?)"),
        {kitap_id, borrower, open ? QVariant() : QVariant(QStringLiteral("2025-01-10"))});
    // A closed loan leaves durum alone, so such a copy differs from a free one by its loan history
    // and nothing else.
    if (open)
        test::raw_conn(db).execute(QStringLiteral("UPDATE Kitaplar SET durum = ? WHERE kitap_id = ?"),
                                   {STATUS_ODUNC_VERILDI, kitap_id});
    test::raw_conn(db).commit();
}

// Makes updates of one copy fail while other copies can still be written. ABORT undoes the failing
// statement but keeps the earlier ones of the transaction, so the caller has to roll those back
// itself. The trigger is temporary and belongs to this connection, so it must be created on the
// one the service uses. The id is joined into the text because SQLite allows no bound parameters
// inside a trigger.
void fail_updates_of(DatabaseManager& db, const QString& kitap_id) {
    test::raw_conn(db).execute(
        QStringLiteral("CREATE TEMP TRIGGER engel BEFORE UPDATE ON Kitaplar WHEN OLD.kitap_id = '") +
        kitap_id + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'zorla hata'); END"));
}

// Makes every LIKE of the connection fail, as a broken read of the inventory ids would.
void break_like(DatabaseManager& db) {
    // The length of -1 tells SQLite to read the message up to its terminating zero.
    const auto failing = [](sqlite3_context* context, int, sqlite3_value**) {
        sqlite3_result_error(context, "okuma bozuk", -1);
    };
    // SQLite carries out the LIKE operator by calling the two-argument function named like, so
    // registering another one under that name replaces the operator on this connection.
    QCOMPARE(sqlite3_create_function(test::raw_conn(db).handle(), "like", 2, SQLITE_UTF8, nullptr, failing,
                                     nullptr, nullptr),
             SQLITE_OK);
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the content.
QStringList ids_of(const QVariant& data) {
    QStringList ids;
    for (const sql::Row& row : data.value<sql::Rows>())
        ids << row[u"kitap_id"].toString();
    return ids;
}

// A form save with the fields the cases vary; the rest are fixed.
struct Form {
    // No value means a new copy. Any value, even an empty string, means an update of the copy with
    // that id.
    std::optional<QString> secili;
    // Left empty for a new copy, it asks the service to allocate the next inventory id.
    QString kitap_id;
    QString isbn = QStringLiteral("9786051");
    QString kitap_adi = QStringLiteral("Başlık");
    QString baski_yili;
    QString sayfa_sayisi;
    QString raf_no = QStringLiteral("R-1");
    QString demirbas_on_eki = QStringLiteral("SLV");
    bool sync = false;
};

// Nearly all arguments are strings, so a swapped pair would still compile; keep the order in step
// with save_book. The fixed author, publisher, category, language and cover are repeated in the
// agreeing fields of the sync test and must match them there.
ServiceResult save(BookService& service, const Form& f) {
    return service.save_book(f.secili, f.kitap_id, f.isbn, f.kitap_adi, QStringLiteral("Yazar"),
                             QStringLiteral("Yayınevi"), f.baski_yili, QStringLiteral("Roman"), QString(),
                             f.sayfa_sayisi, QStringLiteral("Türkçe"), f.raf_no,
                             QStringLiteral("http://kapak"), f.demirbas_on_eki, f.sync);
}

} // namespace

// Lets a Form travel as a test data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Form)

class TestBookService : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copy_count_compares_normal_forms();
    void copy_count_without_normal_form_reads_nothing();
    void load_for_form_data();
    void load_for_form();

    void save_refusals_data();
    void save_refusals();
    void new_copy_gets_next_inventory_id();
    void failed_id_allocation_saves_nothing();
    void update_syncs_differing_copies_of_same_isbn();
    void sync_conditions_data();
    void sync_conditions();
    void failed_sync_write_changes_nothing();

    void list_all_books();
    void search_data();
    void search();
    void failed_reads_are_answered();
    void delete_copy_data();
    void delete_copy();

    void bulk_shelf_refusals_data();
    void bulk_shelf_refusals();
    void bulk_shelf_names_missing_barcodes();
    void bulk_shelf_code_is_cut_by_characters();
    void bulk_shelf_over_engine_limit_is_one_change();

private:
    // Declared in order of dependence: the database is opened from temp, and the service is built
    // on the database. Destruction in reverse order then suits them as well.
    std::unique_ptr<test::TempDatabase> temp;
    std::unique_ptr<DatabaseManager> db;
    std::unique_ptr<BookService> service;
};

// Qt Test calls this before every test and every data row, so rows can insert the same ids again
// without a clash.
void TestBookService::init() {
    temp = std::make_unique<test::TempDatabase>();
    db = temp->open();
    service = std::make_unique<BookService>(*db);
}

// Tears down in the reverse of the order in init, so that the service goes before its database,
// and the database before the temporary storage it was opened from.
void TestBookService::cleanup() {
    service.reset();
    db.reset();
    temp.reset();
}

// Hyphens, blanks, the letter case of x and a leading ISBN label do not count: K1, K2 and K3 all
// come down to 9786051X.
void TestBookService::copy_count_compares_normal_forms() {
    put(*db, QStringLiteral("K1"), {{QStringLiteral("isbn"), QStringLiteral("978-605-1x")}});
    put(*db, QStringLiteral("K2"), {{QStringLiteral("isbn"), QStringLiteral("9786051X")}});
    put(*db, QStringLiteral("K3"), {{QStringLiteral("isbn"), QStringLiteral(" 978 605 1 x")}});
    put(*db, QStringLiteral("K4"), {{QStringLiteral("isbn"), QStringLiteral("9786052X")}});
    put(*db, QStringLiteral("K5"), {});
    // K1 is the copy being asked about and is left out, so K2 and K3 remain.
    QCOMPARE(service->get_isbn_copy_count(QStringLiteral("K1"), QStringLiteral("978-605-1x")), 2);
    // K9 is not stored, so nothing is left out and all three copies count.
    QCOMPARE(service->get_isbn_copy_count(QStringLiteral("K9"), QStringLiteral("ISBN 9786051X")), 3);
    // K4 is the sole holder of its number, which leaves 0. K5 has no ISBN and is counted in none
    // of the three answers.
    QCOMPARE(service->get_isbn_copy_count(QStringLiteral("K4"), QStringLiteral("9786052x")), 0);
}

void TestBookService::copy_count_without_normal_form_reads_nothing() {
    test::raw_conn(*db).close(); // any query would now throw
    // Hyphens alone leave nothing to compare once they are dropped, and a null ISBN is treated
    // alike.
    QCOMPARE(service->get_isbn_copy_count(QStringLiteral("K1"), QStringLiteral("---")), 0);
    QCOMPARE(service->get_isbn_copy_count(QStringLiteral("K1"), QVariant()), 0);
}

void TestBookService::load_for_form_data() {
    QTest::addColumn<QString>("kitap_id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("blanks only") << "  "
                                 << "missing_fields"
                                 << "Kitap ID giriniz.";
    // The form lookup keeps the letter case as typed, while the bulk shelf change upper-cases its
    // barcodes first.
    QTest::newRow("other letter case") << "slv0001"
                                       << "not_found"
                                       << "Kitap bulunamadı.";
    QTest::newRow("found after trimming") << " SLV0001 "
                                          << "ok"
                                          << "Kitap bulundu.";
}

void TestBookService::load_for_form() {
    QFETCH(QString, kitap_id);
    QFETCH(QString, code);
    QFETCH(QString, message);
    put(*db, QStringLiteral("SLV0001"), {{QStringLiteral("kitap_adi"), QStringLiteral("Çalıkuşu")}});
    const ServiceResult r = service->load_book_for_form(kitap_id);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, message);
    QCOMPARE(r.success, code == u"ok");
    // The row is handed over in extra, and reading it makes sense just for the row that is found.
    if (r.success)
        QCOMPARE(r.extra.value(extra_key::KITAP).value<sql::Row>()[u"kitap_adi"].toString(),
                 QStringLiteral("Çalıkuşu"));
}

void TestBookService::save_refusals_data() {
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QString bad_year = QStringLiteral("Baskı yılı sadece sayı olabilir.");
    const QString bad_pages = QStringLiteral("Sayfa sayısı sadece sayı olabilir.");
    const QString required = QStringLiteral("Kitap ID, ISBN ve Kitap Adı zorunludur.");
    const QString gone = QStringLiteral("Güncellenecek kitap bulunamadı.");
    Form f;
    f.kitap_id = QStringLiteral("YENI");

    // Two things are wrong here, a bad year and no title. The year message must win, which fixes
    // the order of the checks.
    Form bad_year_no_title = f;
    bad_year_no_title.baski_yili = QStringLiteral("20x0");
    bad_year_no_title.kitap_adi.clear();
    QTest::newRow("year before required fields") << bad_year_no_title << "invalid_input" << bad_year;
    // Digits alone are allowed, so a minus sign is refused although -2020 is a whole number.
    Form minus = f;
    minus.baski_yili = QStringLiteral("-2020");
    QTest::newRow("year with a sign") << minus << "invalid_input" << bad_year;
    Form decimal = f;
    decimal.sayfa_sayisi = QStringLiteral("12.5");
    QTest::newRow("pages with a point") << decimal << "invalid_input" << bad_pages;
    Form no_isbn = f;
    no_isbn.isbn = QStringLiteral("   ");
    QTest::newRow("blank isbn") << no_isbn << "missing_fields" << required;
    // An empty id asks for a new one when adding, but when a copy is being edited it is a missing
    // field.
    Form id_emptied = f;
    id_emptied.secili = QStringLiteral("K1");
    id_emptied.kitap_id = QStringLiteral(" ");
    QTest::newRow("update with id emptied") << id_emptied << "missing_fields" << required;
    Form unknown = f;
    unknown.secili = QStringLiteral("YOK");
    QTest::newRow("edited copy gone") << unknown << "not_found" << gone;
    // The optional holds an empty string, so it has a value: the save goes looking for that copy
    // instead of adding one.
    Form empty_selection = f;
    empty_selection.secili = QString();
    QTest::newRow("empty selected id is update mode") << empty_selection << "not_found" << gone;
    // Trimming turns this into K1, which the test has already stored. The clash is reported as
    // db_error with a message of its own.
    Form taken = f;
    taken.kitap_id = QStringLiteral(" K1 ");
    QTest::newRow("taken id") << taken << "db_error" << QStringLiteral("HATA: Bu Kitap ID zaten kayıtlı.");
}

void TestBookService::save_refusals() {
    QFETCH(Form, form);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // The one stored copy serves as witness: after any refusal there must still be one copy, with
    // its old title.
    put(*db, QStringLiteral("K1"), {{QStringLiteral("kitap_adi"), QStringLiteral("Eski")}});
    const ServiceResult r = save(*service, form);
    QVERIFY(!r.success);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, message);
    // A refused save hands back no id and no counts.
    QVERIFY(r.extra.isEmpty());
    QCOMPARE(copy_count(*db), 1);
    QCOMPARE(stored(*db, QStringLiteral("K1"), QStringLiteral("kitap_adi")).toString(),
             QStringLiteral("Eski"));
}

void TestBookService::new_copy_gets_next_inventory_id() {
    // The highest SLV number is 7, so the next id is SLV0008. The gaps at 2 and 4 to 6 are not
    // filled, and the higher ABC0042 does not count because its prefix differs.
    for (const char* id : {"SLV0001", "SLV0003", "SLV0007", "ABC0042"})
        put(*db, QString::fromLatin1(id));
    Form f;
    // The title, the year and the prefix carry blanks here to show that each is trimmed before
    // use.
    f.kitap_adi = QStringLiteral("  Kürk Mantolu Madonna ");
    f.baski_yili = QStringLiteral(" 2020 ");
    f.demirbas_on_eki = QStringLiteral(" SLV ");
    const ServiceResult r = save(*service, f);
    QVERIFY2(r.success, qPrintable(r.message));
    QCOMPARE(r.message, QStringLiteral("BASARILI: Kitap eklendi."));
    QCOMPARE(r.extra.value(extra_key::KITAP_ID).toString(), QStringLiteral("SLV0008"));
    QCOMPARE(r.extra.value(extra_key::IS_UPDATE).toBool(), false);
    QCOMPARE(r.extra.value(extra_key::SYNCED_COPY_COUNT).toLongLong(), 0);
    QCOMPARE(stored(*db, QStringLiteral("SLV0008"), QStringLiteral("kitap_adi")).toString(),
             QStringLiteral("Kürk Mantolu Madonna"));
    QCOMPARE(stored(*db, QStringLiteral("SLV0008"), QStringLiteral("baski_yili")).toString(),
             QStringLiteral("2020"));
    QCOMPARE(stored(*db, QStringLiteral("SLV0008"), QStringLiteral("sayfa_sayisi")).toString(), QString(""));
    // The form has no status field; a new copy starts out on the shelf.
    QCOMPARE(stored(*db, QStringLiteral("SLV0008"), QStringLiteral("durum")).toString(), STATUS_RAFTA);
}

void TestBookService::failed_id_allocation_saves_nothing() {
    put(*db, QStringLiteral("ABC0001"));
    break_like(*db);
    // The allocator reports a failed read through an id ending in ERR rather than by throwing. The
    // save has to recognise it, or a book would be stored under the id SLVERR.
    QCOMPARE(db->get_next_available_kitap_id(QStringLiteral("SLV")), QStringLiteral("SLVERR"));
    const ServiceResult r = save(*service, Form{});
    QVERIFY(!r.success);
    QCOMPARE(r.code, result_code::ID_GENERATION_ERROR);
    QCOMPARE(r.message, QStringLiteral("Otomatik ID üretilemedi."));
    // The one copy is ABC0001 from the setup, so nothing was added.
    QCOMPARE(copy_count(*db), 1);
}

void TestBookService::update_syncs_differing_copies_of_same_isbn() {
    // Holds what the save below will write, so a copy built from it differs just by the changes
    // laid over it. Empty fields are empty strings, not nulls, because the sync tells the two
    // apart.
    const Fields agreeing{{QStringLiteral("kitap_adi"), QStringLiteral("Yeni Başlık")},
                          {QStringLiteral("yazar"), QStringLiteral("Yazar")},
                          {QStringLiteral("yayinevi"), QStringLiteral("Yayınevi")},
                          {QStringLiteral("baski_yili"), QString("")},
                          {QStringLiteral("kategori"), QStringLiteral("Roman")},
                          {QStringLiteral("cevirmen"), QString("")},
                          {QStringLiteral("sayfa_sayisi"), QString("")},
                          {QStringLiteral("dil"), QStringLiteral("Türkçe")},
                          {QStringLiteral("kapak_url"), QStringLiteral("http://kapak")}};
    // Later inserts replace earlier ones, so changes can override any field, including the ISBN
    // and the shelf.
    const auto with = [&](const QString& isbn, const QString& raf, Fields changes = {}) {
        Fields f = agreeing;
        f.insert(QStringLiteral("isbn"), isbn);
        f.insert(QStringLiteral("raf_no"), raf);
        f.insert(changes);
        return f;
    };
    // A is the copy being edited.
    put(*db, QStringLiteral("A"),
        with(QStringLiteral("978-605-1"), QStringLiteral("R-A"),
             {{QStringLiteral("kitap_adi"), QStringLiteral("Eski")}}));
    // B has the same number without hyphens and an old title, so the sync must write it.
    put(*db, QStringLiteral("B"),
        with(QStringLiteral("9786051"), QStringLiteral("R-B"),
             {{QStringLiteral("kitap_adi"), QStringLiteral("Eski")}}));
    // C differs by a null translator where the form sends an empty one; that alone makes it a copy
    // to write.
    put(*db, QStringLiteral("C"),
        with(QStringLiteral("978 605 1"), QStringLiteral("R-C"), {{QStringLiteral("cevirmen"), QVariant()}}));
    // D already agrees in every synced field. Its different shelf is no reason to write it, so it
    // stays out of the count.
    put(*db, QStringLiteral("D"), with(QStringLiteral("9786051"), QStringLiteral("R-D")));
    // E carries another ISBN and must keep its old title.
    put(*db, QStringLiteral("E"),
        with(QStringLiteral("9786052"), QStringLiteral("R-E"),
             {{QStringLiteral("kitap_adi"), QStringLiteral("Eski")}}));
    Form f;
    f.secili = QStringLiteral("A");
    f.kitap_id = QStringLiteral("A");
    // Only the hyphens move: 978-605-1 and 978-6051 share the normal form 9786051, so this does
    // not count as a change of ISBN.
    f.isbn = QStringLiteral("978-6051");
    f.kitap_adi = QStringLiteral("Yeni Başlık");
    f.raf_no = QStringLiteral("R-YENI");
    f.sync = true;
    const ServiceResult r = save(*service, f);
    QVERIFY2(r.success, qPrintable(r.message));
    QCOMPARE(
        r.message,
        QStringLiteral(
            "BASARILI: Kitap güncellendi. Aynı ISBN'e sahip 2 kopyanın künye bilgileri de güncellendi."));
    // B and C make 2. The edited copy A is not counted, and D needed no write.
    QCOMPARE(r.extra.value(extra_key::SYNCED_COPY_COUNT).toLongLong(), 2);
    QCOMPARE(r.extra.value(extra_key::IS_UPDATE).toBool(), true);

    QCOMPARE(stored(*db, QStringLiteral("A"), QStringLiteral("isbn")).toString(), QStringLiteral("978-6051"));
    QCOMPARE(stored(*db, QStringLiteral("A"), QStringLiteral("raf_no")).toString(), QStringLiteral("R-YENI"));
    QCOMPARE(stored(*db, QStringLiteral("B"), QStringLiteral("kitap_adi")).toString(),
             QStringLiteral("Yeni Başlık"));
    // A synced copy takes over the bibliographic fields but keeps its own spelling of the ISBN and
    // its own shelf.
    QCOMPARE(stored(*db, QStringLiteral("B"), QStringLiteral("isbn")).toString(), QStringLiteral("9786051"));
    QCOMPARE(stored(*db, QStringLiteral("B"), QStringLiteral("raf_no")).toString(), QStringLiteral("R-B"));
    // The null translator has been replaced by the empty text from the form, so a repeated sync
    // would find C in agreement.
    QVERIFY(!stored(*db, QStringLiteral("C"), QStringLiteral("cevirmen")).isNull());
    QCOMPARE(stored(*db, QStringLiteral("C"), QStringLiteral("raf_no")).toString(), QStringLiteral("R-C"));
    QCOMPARE(stored(*db, QStringLiteral("E"), QStringLiteral("kitap_adi")).toString(),
             QStringLiteral("Eski"));
}

void TestBookService::sync_conditions_data() {
    QTest::addColumn<QString>("stored_isbn");
    QTest::addColumn<QString>("other_isbn");
    QTest::addColumn<QString>("new_isbn");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<qint64>("synced");
    // The stored title of B differs from the new one, so the count of 0 comes from the clear box
    // alone.
    QTest::newRow("box clear") << "9786051"
                               << "9786051"
                               << "9786051" << false << qint64(0);
    QTest::newRow("hyphenation changed only") << "9786051"
                                              << "9786051"
                                              << "978-605-1" << true << qint64(1);
    // A moves to the number that B already holds. Since the edit changed the ISBN itself, B is
    // left alone although the two now match.
    QTest::newRow("isbn changed") << "9786051"
                                  << "9786052"
                                  << "9786052" << true << qint64(0);
    // The texts are equal, but with no normal form behind them the copies are not treated as the
    // same edition.
    QTest::newRow("no normal form") << "yok"
                                    << "yok"
                                    << "yok" << true << qint64(0);
}

void TestBookService::sync_conditions() {
    QFETCH(QString, stored_isbn);
    QFETCH(QString, other_isbn);
    QFETCH(QString, new_isbn);
    QFETCH(bool, sync);
    QFETCH(qint64, synced);
    put(*db, QStringLiteral("A"), {{QStringLiteral("isbn"), stored_isbn}});
    put(*db, QStringLiteral("B"), {{QStringLiteral("isbn"), other_isbn}});
    Form f;
    f.secili = QStringLiteral("A");
    f.kitap_id = QStringLiteral("A");
    f.isbn = new_isbn;
    f.kitap_adi = QStringLiteral("Yeni");
    f.sync = sync;
    const ServiceResult r = save(*service, f);
    QVERIFY2(r.success, qPrintable(r.message));
    QCOMPARE(r.extra.value(extra_key::SYNCED_COPY_COUNT).toLongLong(), synced);
    QVERIFY(r.message.startsWith(QStringLiteral("BASARILI: Kitap güncellendi.")));
    // The sentence about other copies is added exactly when at least one was written; with none,
    // the message is the plain one.
    QCOMPARE(r.message == QStringLiteral("BASARILI: Kitap güncellendi."), synced == 0);
    QCOMPARE(stored(*db, QStringLiteral("A"), QStringLiteral("isbn")).toString(), new_isbn);
    QCOMPARE(stored(*db, QStringLiteral("B"), QStringLiteral("isbn")).toString(), other_isbn);
    // The title of B shows whether the sync reached it: the new one after a sync, otherwise the
    // default given by put.
    QCOMPARE(stored(*db, QStringLiteral("B"), QStringLiteral("kitap_adi")).toString(),
             synced ? QStringLiteral("Yeni") : QStringLiteral("Kitap"));
}

void TestBookService::failed_sync_write_changes_nothing() {
    put(*db, QStringLiteral("A"), {{QStringLiteral("isbn"), QStringLiteral("9786051")}});
    put(*db, QStringLiteral("B"), {{QStringLiteral("isbn"), QStringLiteral("9786051")}});
    // B shares the ISBN and has another title, so the sync has to update it and runs into the
    // trigger.
    fail_updates_of(*db, QStringLiteral("B"));
    Form f;
    f.secili = QStringLiteral("A");
    f.kitap_id = QStringLiteral("A");
    f.kitap_adi = QStringLiteral("Yeni");
    f.sync = true;
    const ServiceResult r = save(*service, f);
    QVERIFY(!r.success);
    QCOMPARE(r.code, result_code::DB_ERROR);
    QCOMPARE(r.message, QStringLiteral("Veritabanı kayıt hatası."));
    // The edit of A must be undone together with the failed write to B, so both belong to one
    // transaction. Kitap is the title that put gave A.
    QCOMPARE(stored(*db, QStringLiteral("A"), QStringLiteral("kitap_adi")).toString(),
             QStringLiteral("Kitap"));
}

void TestBookService::list_all_books() {
    ServiceResult r = service->list_all_books();
    QVERIFY(r.success);
    QCOMPARE(r.message, QStringLiteral("Liste yüklendi."));
    // The data key must be present even with no books: an empty list is a success, not a missing
    // answer.
    QVERIFY(r.extra.contains(QStringLiteral("data")));
    QVERIFY(r.extra.value(extra_key::DATA).value<sql::Rows>().isEmpty());

    for (const auto& [id, title] :
         {std::pair{"K1", "Çalıkuşu"}, {"K2", "araba"}, {"K3", "Zübük"}, {"K4", "Ana"}})
        put(*db, QString::fromUtf8(id), {{QStringLiteral("kitap_adi"), QString::fromUtf8(title)}});
    r = service->list_all_books();
    // Titles sort by character code, not by the Turkish alphabet: Ana, Zübük, araba, Çalıkuşu.
    // Capitals come before small letters, and Ç comes after all ASCII letters.
    QCOMPARE(ids_of(r.extra.value(extra_key::DATA)), (QStringList{"K4", "K3", "K2", "K1"}));
    // Both the names and their order are fixed, so adding a column to the list query means
    // changing this line too.
    QCOMPARE(r.extra.value(extra_key::DATA).value<sql::Rows>().first().names(),
             (QStringList{"kitap_id", "isbn", "kitap_adi", "yazar", "raf_no", "durum", "kapak_url"}));
}

void TestBookService::search_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("ids");
    // The blanks around the letter are trimmed. Lev Tolstoy contains no a, which leaves K3, K4 and
    // K5, ordered by title as Kürk, Çalıkuşu, Şeker.
    QTest::newRow("author only, in title order") << ""
                                                 << " a "
                                                 << "3 kitap bulundu." << QStringList{"K5", "K4", "K3"};
    QTest::newRow("small a finds capital A") << "anna"
                                             << ""
                                             << "1 kitap bulundu." << QStringList{"K1"};
    // SQLite's built-in LIKE ignores case for ASCII letters alone. Savaş ve Barış and Çalıkuşu
    // contain the small letter, while Şeker Portakalı has just the capital and is missed.
    QTest::newRow("small ş misses capital Ş") << "ş"
                                              << ""
                                              << "2 kitap bulundu." << QStringList{"K2", "K4"};
    // K5 has an a in its title too, but drops out because of its author.
    QTest::newRow("both terms must match") << "a"
                                           << "tolstoy"
                                           << "2 kitap bulundu." << QStringList{"K1", "K2"};
    // The percent sign reaches LIKE as a wildcard, so it finds all five books, including titles
    // without such a sign.
    QTest::newRow("percent matches every title")
        << "%"
        << ""
        << "5 kitap bulundu." << QStringList{"K1", "K5", "K2", "K4", "K3"};
    // Finding nothing is still a success with an empty list and a count of 0.
    QTest::newRow("nothing matches") << "zzz"
                                     << ""
                                     << "0 kitap bulundu." << QStringList{};
}

void TestBookService::search() {
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, message);
    QFETCH(QStringList, ids);
    const std::pair<const char*, std::pair<const char*, const char*>> copies[] = {
        {"K1", {"Anna Karenina", "Lev Tolstoy"}},
        {"K2", {"Savaş ve Barış", "Lev Tolstoy"}},
        {"K3", {"Şeker Portakalı", "José Mauro"}},
        {"K4", {"Çalıkuşu", "Reşat Nuri"}},
        {"K5", {"Kürk Mantolu Madonna", "Sabahattin Ali"}}};
    for (const auto& [id, book] : copies)
        put(*db, QString::fromUtf8(id),
            {{QStringLiteral("kitap_adi"), QString::fromUtf8(book.first)},
             {QStringLiteral("yazar"), QString::fromUtf8(book.second)}});
    const ServiceResult r = service->search_books(title, author);
    QVERIFY(r.success);
    QCOMPARE(r.message, message);
    QCOMPARE(ids_of(r.extra.value(extra_key::DATA)), ids);

    // Blanks count as no term, so two empty terms are refused instead of listing the whole
    // catalogue.
    const ServiceResult blank = service->search_books(QStringLiteral("  "), QString());
    QCOMPARE(blank.code, result_code::MISSING_FIELDS);
    QCOMPARE(blank.message, QStringLiteral("Arama kriteri giriniz."));
}

void TestBookService::failed_reads_are_answered() {
    // With the connection closed, each read fails. Listing and searching must turn that into a
    // db_error result and let no exception through to the caller.
    test::raw_conn(*db).close();
    const ServiceResult list = service->list_all_books();
    QCOMPARE(list.code, result_code::DB_ERROR);
    QCOMPARE(list.message, QStringLiteral("Liste hatası."));
    const ServiceResult search = service->search_books(QStringLiteral("a"), QString());
    QCOMPARE(search.code, result_code::DB_ERROR);
    QCOMPARE(search.message, QStringLiteral("Arama hatası."));
    QVERIFY(!list.success && !search.success);
}

void TestBookService::delete_copy_data() {
    QTest::addColumn<QString>("kitap_id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message"); // a message ending in "…" is compared by its beginning
    QTest::newRow("nothing selected") << ""
                                      << "missing_selection"
                                      << "Kitap seçilmedi.";
    // Blanks are not taken as an empty selection here; they go to the lookup and fail there, hence
    // the other code and message.
    QTest::newRow("blanks are looked up") << "  "
                                          << "db_error"
                                          << "HATA: Kitap bulunamadı.";
    QTest::newRow("on loan") << "ODUNC"
                             << "db_error"
                             << "HATA: Kitap şu anda bir öğrencide, silemezsiniz.";
    // The copy is back on the shelf, yet its closed loan still refers to it, so it cannot be
    // deleted.
    QTest::newRow("loan history keeps it") << "GECMIS"
                                           << "db_error"
                                           << "HATA: …";
    QTest::newRow("free copy") << "SERBEST"
                               << "ok"
                               << "BASARILI: Kitap silindi.";
}

void TestBookService::delete_copy() {
    QFETCH(QString, kitap_id);
    QFETCH(QString, code);
    QFETCH(QString, message);
    for (const char* id : {"ODUNC", "GECMIS", "SERBEST"})
        put(*db, QString::fromLatin1(id));
    // All three copies exist in every row, so a deletion that hits the wrong one or more than one
    // shows in the count below.
    lend(*db, QStringLiteral("ODUNC"), true);
    lend(*db, QStringLiteral("GECMIS"), false);
    const ServiceResult r = service->delete_book(kitap_id);
    QCOMPARE(r.code, code);
    QCOMPARE(r.success, code == u"ok");
    // The ellipsis is cut off before comparing. For "HATA: …" the prefix is 6 characters long and
    // the message must exceed 7, so a bare prefix does not pass.
    if (message.endsWith(u'…'))
        QVERIFY2(r.message.startsWith(message.chopped(1)) && r.message.size() > message.size(),
                 qPrintable(r.message));
    else
        QCOMPARE(r.message, message);
    QCOMPARE(copy_count(*db), r.success ? 2 : 3);
}

void TestBookService::bulk_shelf_refusals_data() {
    QTest::addColumn<QStringList>("barkodlar");
    QTest::addColumn<QString>("raf_no");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("bulunamayanlar");
    const QString none_found = QStringLiteral("Okutulan barkodlar içinde kayıtlı kitap bulunamadı.");
    // Shelf and barcodes are both missing; the shelf message must come first.
    QTest::newRow("blank shelf wins over empty list") << QStringList{} << "   "
                                                      << "missing_shelf"
                                                      << "Yeni raf numarası zorunludur." << QStringList{};
    // Empty, blank and null entries are dropped, and with none left the list counts as missing.
    QTest::newRow("only blank barcodes") << QStringList{"", "  ", QString()} << "A-1"
                                         << "missing_barcodes"
                                         << "Güncellenecek en az bir kitap barkodu okutun." << QStringList{};
    // Trimming and upper-casing make X1 of both first scans, so it is reported once. The order of
    // first scanning is kept.
    QTest::newRow("none catalogued, cleaned and once each")
        << QStringList{" x1 ", "X1", "x2"} << "A-1"
        << "no_books_found" << none_found << QStringList{"X1", "X2"};
    // The scan becomes KUCUK, and the comparison with the stored kucuk respects case, so the copy
    // is reported as missing.
    QTest::newRow("stored id in small letters is not found")
        << QStringList{"kucuk"} << "A-1"
        << "no_books_found" << none_found << QStringList{"KUCUK"};
}

void TestBookService::bulk_shelf_refusals() {
    QFETCH(QStringList, barkodlar);
    QFETCH(QString, raf_no);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QStringList, bulunamayanlar);
    put(*db, QStringLiteral("kucuk"), {{QStringLiteral("raf_no"), QStringLiteral("ESKI")}});
    const ServiceResult r = service->bulk_update_shelf_by_barcodes(barkodlar, raf_no);
    QVERIFY(!r.success);
    QCOMPARE(r.code, code);
    QCOMPARE(r.message, message);
    QCOMPARE(r.extra.value(extra_key::BULUNAMAYANLAR).toStringList(), bulunamayanlar);
    // A refusal carries the list of unknown barcodes when there is one and otherwise nothing at
    // all.
    QCOMPARE(r.extra.size(), bulunamayanlar.isEmpty() ? 0 : 1);
    QCOMPARE(stored(*db, QStringLiteral("kucuk"), QStringLiteral("raf_no")).toString(),
             QStringLiteral("ESKI"));
}

void TestBookService::bulk_shelf_names_missing_barcodes() {
    for (const char* id : {"K1", "K2", "K3", "K4"})
        put(*db, QString::fromLatin1(id), {{QStringLiteral("raf_no"), QStringLiteral("ESKI")}});
    // K3 is lent out to show that a copy on loan can be given a new shelf without losing its
    // status.
    lend(*db, QStringLiteral("K3"), true);
    // Six scans clean up to five different barcodes: K1, X1, K2, K3 and X2. The repeated k1 counts
    // once, which gives 3 updated and 2 missing.
    const ServiceResult r = service->bulk_update_shelf_by_barcodes(
        {QStringLiteral(" k1 "), QStringLiteral("X1"), QStringLiteral("K2"), QStringLiteral("k1"),
         QStringLiteral("K3"), QStringLiteral("x2")},
        QStringLiteral(" a-12 "));
    QVERIFY(r.success);
    QCOMPARE(r.code, result_code::OK);
    QCOMPARE(r.message,
             QStringLiteral("3 kitabın raf numarası A-12 olarak güncellendi. 2 barkod bulunamadı: X1, X2."));
    QCOMPARE(r.extra.value(extra_key::UPDATED_COUNT).toLongLong(), 3);
    QCOMPARE(r.extra.value(extra_key::MISSING_COUNT).toLongLong(), 2);
    QCOMPARE(r.extra.value(extra_key::BULUNAMAYANLAR).toStringList(), (QStringList{"X1", "X2"}));
    QCOMPARE(r.extra.value(extra_key::RAF_NO).toString(), QStringLiteral("A-12"));
    for (const char* id : {"K1", "K2", "K3"})
        QCOMPARE(stored(*db, QString::fromLatin1(id), QStringLiteral("raf_no")).toString(),
                 QStringLiteral("A-12"));
    QCOMPARE(stored(*db, QStringLiteral("K3"), QStringLiteral("durum")).toString(), STATUS_ODUNC_VERILDI);
    // K4 was not scanned and must keep its old shelf.
    QCOMPARE(stored(*db, QStringLiteral("K4"), QStringLiteral("raf_no")).toString(), QStringLiteral("ESKI"));
}

void TestBookService::bulk_shelf_code_is_cut_by_characters() {
    put(*db, QStringLiteral("K1"));
    // 60 characters, one of them outside the basic plane; a small i upper-cases without locale.
    const QString shelf = QStringLiteral("i📚") + QString(58, u'ş');
    // The code is cut to 50 characters: I, the book sign and 48 letters Ş. The book sign takes two
    // UTF-16 units, so the QString holds 51; cutting at 50 units would lose one letter too many.
    const QString expected = QStringLiteral("I📚") + QString(48, u'Ş');
    const ServiceResult r = service->bulk_update_shelf_by_barcodes({QStringLiteral("K1")}, shelf);
    QVERIFY(r.success);
    QCOMPARE(r.extra.value(extra_key::RAF_NO).toString(), expected);
    QCOMPARE(r.message,
             QStringLiteral("1 kitabın raf numarası ") + expected + QStringLiteral(" olarak güncellendi."));
    QCOMPARE(r.extra.value(extra_key::MISSING_COUNT).toLongLong(), 0);
    // A success includes the list even when it is empty, so a caller can read it without asking
    // whether it is there.
    QVERIFY(r.extra.contains(QStringLiteral("bulunamayanlar")));
    QVERIFY(r.extra.value(extra_key::BULUNAMAYANLAR).toStringList().isEmpty());
    QCOMPARE(stored(*db, QStringLiteral("K1"), QStringLiteral("raf_no")).toString(), expected);
}

void TestBookService::bulk_shelf_over_engine_limit_is_one_change() {
    QStringList scanned;
    QList<sql::Params> rows;
    // Ids run from T0000 to T1499, padded to four digits. So many barcodes exceed 999, a common
    // ceiling on the bound parameters of one SQLite statement.
    for (int i = 0; i < 1500; ++i) {
        scanned << QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0'));
        rows << sql::Params{scanned.last()};
    }
    test::raw_conn(*db).cursor().executemany(
        QStringLiteral("INSERT INTO Kitaplar (kitap_id, kitap_adi, raf_no) VALUES (?, 'K', 'ESKI')"), rows);
    // Commits the rows so that the rollback expected below cannot remove them.
    test::raw_conn(*db).commit();
    scanned << QStringLiteral("YOK1") << QStringLiteral("YOK2");

    // The last barcode in the list is the one that fails, so updates made before it would show up
    // if they were kept.
    fail_updates_of(*db, QStringLiteral("T1499"));
    // Unlike a failed save, a failed write here reaches the caller as sql::Error, not as a result
    // with an error code.
    QVERIFY_THROWS_EXCEPTION(sql::Error,
                             service->bulk_update_shelf_by_barcodes(scanned, QStringLiteral("B-2")));
    // All 1500 copies must still be on the old shelf: the change applies to the whole scan or to
    // none of it.
    QCOMPARE(test::raw_conn(*db)
                 .execute(QStringLiteral("SELECT COUNT(*) FROM Kitaplar WHERE raf_no = 'ESKI'"))
                 .fetchone()
                 ->at(0)
                 .toLongLong(),
             1500);

    // With the trigger gone, the same scan is repeated on the same connection, which shows that
    // the failed attempt does not block a second one.
    test::raw_conn(*db).execute(QStringLiteral("DROP TRIGGER engel"));
    const ServiceResult r = service->bulk_update_shelf_by_barcodes(scanned, QStringLiteral("B-2"));
    QVERIFY(r.success);
    QCOMPARE(
        r.message,
        QStringLiteral("1500 kitabın raf numarası B-2 olarak güncellendi. 2 barkod bulunamadı: YOK1, YOK2."));
    QCOMPARE(test::raw_conn(*db)
                 .execute(QStringLiteral("SELECT COUNT(*) FROM Kitaplar WHERE raf_no = 'B-2'"))
                 .fetchone()
                 ->at(0)
                 .toLongLong(),
             1500);
}

QTEST_GUILESS_MAIN(TestBookService)
#include "tst_book_service.moc"
