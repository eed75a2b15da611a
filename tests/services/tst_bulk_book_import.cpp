// The book spreadsheet import below the window: rows of a sheet, inventory ids counted from one
// allocator answer, and adding in groups.
#include "services/bulk_book_import.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

#include <sqlite3.h>

using services::bulk_book_import::ImportedBook;

namespace {

// A sheet as the reader gives it; an empty text stands for a missing cell.
platform::xlsx::SheetTable sheet(const QList<QStringList>& rows) {
    platform::xlsx::SheetTable table;
    for (const QStringList& row : rows) {
        table.rows << row;
        QList<bool> present;
        for (const QString& cell : row)
            present << !cell.isEmpty();
        table.present << present;
    }
    return table;
}

QStringList rendered(const QList<ImportedBook>& books) {
    QStringList lines;
    for (const ImportedBook& book : books)
        lines << QStringList{book.kitap_adi, book.yazar, book.isbn, book.raf_no}.join(u'|');
    return lines;
}

void put_ids(DatabaseManager& db, const QStringList& ids) {
    for (const QString& id : ids)
        test::raw_conn(db).execute(
            QStringLiteral("INSERT INTO Kitaplar (kitap_id, kitap_adi) VALUES (?, 'Eski')"), {id});
    test::raw_conn(db).commit();
}

// Every copy as stored, in the order added, with the type of each empty field.
QStringList catalogue(DatabaseManager& db) {
    QStringList lines;
    sql::Cursor rows = test::raw_conn(db).execute(
        QStringLiteral("SELECT kitap_id, isbn, kitap_adi, yazar, raf_no, durum, typeof(yayinevi), "
                       "typeof(kapak_url) FROM Kitaplar ORDER BY rowid"));
    while (const auto row = rows.fetchone()) {
        QStringList cells;
        for (int c = 0; c < 8; ++c)
            cells << row->at(c).toString();
        lines << cells.join(u'|');
    }
    return lines;
}

// Titles "RED" are refused by the database, as an id already taken would be.
void refuse_red_titles(DatabaseManager& db) {
    test::raw_conn(db).execute(
        QStringLiteral("CREATE TRIGGER red BEFORE INSERT ON Kitaplar WHEN NEW.kitap_adi = "
                       "'RED' BEGIN SELECT RAISE(ABORT, 'reddedildi'); END"));
}

QList<ImportedBook> books(const QStringList& titles) {
    QList<ImportedBook> list;
    for (const QString& title : titles)
        list << ImportedBook{title, QStringLiteral("Yazar"), QStringLiteral("978"), QStringLiteral("R1")};
    return list;
}

} // namespace

class TestBulkBookImport : public QObject {
    Q_OBJECT
private slots:
    void books_from_sheet_data();
    void books_from_sheet();
    void ids_equal_row_by_row_allocation_data();
    void ids_equal_row_by_row_allocation();
    void rows_without_a_title_are_counted_not_added_data();
    void rows_without_a_title_are_counted_not_added();
    void failed_allocation_writes_nothing();
    void failed_group_commit_keeps_earlier_groups();
};

void TestBulkBookImport::books_from_sheet_data() {
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("missing");
    QTest::newRow("title row, numbers left of the title, barcode fallback, empty row")
        << QList<QStringList>{{"Okul Kütüphanesi Kitap Listesi", "", "", "", "", "", ""},
                              {"Sıra No", "Kitap No", "Kitap Adı", "Yazarı", "ISBN", "Barkod", " raf "},
                              {"1", "D-1", "Çalıkuşu", "Reşat Nuri", "9789750718533", "", "A-1"},
                              {"", "", "", "", "", "", ""},
                              {"2", "D-2", "", "Sabahattin Ali", "", "8690000000001", "B-2"},
                              {"3", "D-3", " Tutunamayanlar", "Oğuz Atay", "   ", "8690000000002", ""}}
        << QStringList{"Çalıkuşu|Reşat Nuri|9789750718533|A-1", "|Sabahattin Ali|8690000000001|B-2",
                       " Tutunamayanlar|Oğuz Atay|   |"}
        << "";
    QTest::newRow("Raf No is no shelf column, ISBN and barcode optional")
        << QList<QStringList>{{"Başlık", "Eser Sahibi", "Raf No"}, {"Sefiller", "Victor Hugo", "C-3"}}
        << QStringList{"Sefiller|Victor Hugo||"} << "";
    QTest::newRow("one column for title and author")
        << QList<QStringList>{{"Kitap Yazarı", "EAN-13"}, {"Nutuk", "8690000000003"}}
        << QStringList{"Nutuk|Nutuk|8690000000003|"} << "";
    QTest::newRow("headers only") << QList<QStringList>{{"Kitap Adı", "Yazar"}} << QStringList{} << "";
    QTest::newRow("title row naming title and author, book number left of the title")
        << QList<QStringList>{{"Kütüphane Kitap ve Yazar Listesi", "", "", ""},
                              {"Sıra", "Kitap No", "Kitabın Adı", "Yazarı"},
                              {"1", "D-1", "Sefiller", "Victor Hugo"}}
        << QStringList{"Sefiller|Victor Hugo||"} << "";
    QTest::newRow("no header names the title")
        << QList<QStringList>{{"Adı", "Yazar"}, {"Sefiller", "Victor Hugo"}} << QStringList{} << "kitap_adi";
    QTest::newRow("no author column")
        << QList<QStringList>{{"Kitap Adı", "ISBN"}, {"Sefiller", "978"}} << QStringList{} << "yazar";
    QTest::newRow("empty sheet") << QList<QStringList>{} << QStringList{} << "kitap_adi";
}

void TestBulkBookImport::books_from_sheet() {
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, expected);
    QFETCH(QString, missing);
    const auto result = services::bulk_book_import::books_from_sheet(sheet(rows));
    QCOMPARE(result.missing_field, missing);
    QCOMPARE(rendered(result.books), expected);
}

void TestBulkBookImport::ids_equal_row_by_row_allocation_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("existing");
    QTest::newRow("ids of other cases and widths")
        << "SLV" << QStringList{"SLV0041", "slv0050", "SLV7", "ABC0900"};
    QTest::newRow("Turkish prefix with hyphen") << "KÜT-" << QStringList{"KÜT-0009", "KUT-0500"};
    QTest::newRow("wildcard in the prefix") << "S_V" << QStringList{"SXV0100", "S_V0003"};
    QTest::newRow("empty catalogue") << "SLV" << QStringList{};
    QTest::newRow("reaching five digits") << "SLV" << QStringList{"SLV9997"};
}

// The same rows through the import (groups of three) and through the desk's literal flow (the
// allocator asked before every row, each row committed) give the same catalogue.
void TestBulkBookImport::ids_equal_row_by_row_allocation() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, existing);
    const QList<ImportedBook> rows = books({"A", "B", "RED", "C", "D", "RED", "E"});

    test::TempDatabase literal_temp;
    auto literal = literal_temp.open();
    put_ids(*literal, existing);
    refuse_red_titles(*literal);
    qint64 literal_added = 0;
    const QString empty = QStringLiteral("");
    for (const ImportedBook& book : rows) {
        const QString answer =
            literal->add_book(literal->get_next_available_kitap_id(prefix), book.isbn, book.kitap_adi,
                              book.yazar, empty, empty, empty, empty, empty, empty, book.raf_no, empty);
        literal_added += answer.startsWith(QStringLiteral("BASARILI"));
    }

    test::TempDatabase temp;
    auto db = temp.open();
    put_ids(*db, existing);
    refuse_red_titles(*db);
    BookSheetImport import(*db, prefix, rows);
    QVERIFY(import.start().success);
    while (!import.finished())
        import.add_next(3);

    QCOMPARE(catalogue(*db), catalogue(*literal));
    QCOMPARE(import.added(), literal_added);
    QCOMPARE(import.added(), 5);
    QVERIFY(catalogue(*db).last().endsWith(QStringLiteral("|E|Yazar|R1|Rafta|text|text")));
}

void TestBulkBookImport::rows_without_a_title_are_counted_not_added_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("summary");
    QTest::newRow("empty and blank titles between, a refused row")
        << QStringList{"A", "", "RED", " \u00a0 ", "B", ""} << QStringList{"SLV0001|A", "SLV0002|B"}
        << "2 kitap eklendi. 3 satır başlıksız olduğu için atlandı.";
    QTest::newRow("every row titled")
        << QStringList{"A", " B"} << QStringList{"SLV0001|A", "SLV0002| B"} << "2 kitap eklendi.";
    QTest::newRow("no row titled") << QStringList{"", ""} << QStringList{}
                                   << "0 kitap eklendi. 2 satır başlıksız olduğu için atlandı.";
}

// Groups of two, so rows without a title fall in several groups and at a group's edge.
void TestBulkBookImport::rows_without_a_title_are_counted_not_added() {
    QFETCH(QStringList, titles);
    QFETCH(QStringList, stored);
    QFETCH(QString, summary);
    test::TempDatabase temp;
    auto db = temp.open();
    refuse_red_titles(*db);
    BookSheetImport import(*db, QStringLiteral("SLV"), books(titles));
    QVERIFY(import.start().success);
    while (!import.finished())
        import.add_next(2);
    QStringList ids_and_titles;
    for (const QString& line : catalogue(*db))
        ids_and_titles << line.section(u'|', 0, 0) + u'|' + line.section(u'|', 2, 2);
    QCOMPARE(ids_and_titles, stored);
    QCOMPARE(import.handled(), titles.size());
    QCOMPARE(import.summary(), summary);
}

void TestBulkBookImport::failed_allocation_writes_nothing() {
    test::TempDatabase temp;
    auto db = temp.open();
    put_ids(*db, {QStringLiteral("SLV0001")});
    const auto failing = [](sqlite3_context* context, int, sqlite3_value**) {
        sqlite3_result_error(context, "okuma bozuk", -1);
    };
    QCOMPARE(sqlite3_create_function(test::raw_conn(*db).handle(), "like", 2, SQLITE_UTF8, nullptr, failing,
                                     nullptr, nullptr),
             SQLITE_OK);
    BookSheetImport import(*db, QStringLiteral("SLV"), books({"A"}));
    const ServiceResult started = import.start();
    QVERIFY(!started.success);
    QCOMPARE(started.code, result_code::ID_GENERATION_ERROR);
    QCOMPARE(started.message, QStringLiteral("Otomatik ID üretilemedi."));
    QCOMPARE(catalogue(*db).size(), 1);
}

// The engine rolls back the whole transaction of the second group: its rows are gone and not
// counted, the first group's stay.
void TestBulkBookImport::failed_group_commit_keeps_earlier_groups() {
    test::TempDatabase temp;
    auto db = temp.open();
    test::raw_conn(*db).execute(
        QStringLiteral("CREATE TRIGGER disk BEFORE INSERT ON Kitaplar WHEN NEW.kitap_adi = "
                       "'DISK' BEGIN SELECT RAISE(ROLLBACK, 'disk dolu'); END"));
    BookSheetImport import(*db, QStringLiteral("SLV"), books({"A", "B", "C", "DISK", "E"}));
    QVERIFY(import.start().success);
    import.add_next(2);
    QVERIFY_THROWS_EXCEPTION(std::exception, import.add_next(2));
    QCOMPARE(import.added(), 2);
    QCOMPARE(import.handled(), 2);
    QCOMPARE(catalogue(*db), (QStringList{"SLV0001|978|A|Yazar|R1|Rafta|text|text",
                                          "SLV0002|978|B|Yazar|R1|Rafta|text|text"}));
    QVERIFY(!test::raw_conn(*db).in_transaction());
}

QTEST_GUILESS_MAIN(TestBulkBookImport)
#include "tst_bulk_book_import.moc"
