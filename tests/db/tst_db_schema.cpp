/*
 * Checks the database file the manager sets up when it opens one: tables and columns, seeded
 * settings, the upgrade of an older file, and the indexes that frequent queries rely on. Each test
 * works on its own temporary database, looks at it through the raw connection, and where a second
 * start matters closes the first manager and opens the same file again. The index tests do not
 * measure time, they read the plan SQLite gives for a statement.
 */
#include "core/output.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QTest>

namespace {

QStringList columns_of(sql::Connection& conn, const QString& table) {
    QStringList names;
    for (const sql::Row& row : conn.execute(QStringLiteral("PRAGMA table_info(") + table + u')').fetchall())
        names << row[u"name"].toString();
    return names;
}

// The map sorts by key, so the order in which the settings are stored does not matter to the
// comparisons.
QMap<QString, QString> settings_of(sql::Connection& conn) {
    QMap<QString, QString> values;
    for (const sql::Row& row :
         conn.execute(QStringLiteral("SELECT ayar_adi, ayar_degeri FROM SistemAyarlari")).fetchall())
        values.insert(row[0].toString(), row[1].toString());
    return values;
}

// The whole set of settings a new file must have, compared for equality: a setting added to the
// seeds needs a line here too. The values are texts, so "1.0" and "1" are different.
const QMap<QString, QString> seeded = {
    {QStringLiteral("gunluk_kitap_limiti"), QStringLiteral("2")},
    {QStringLiteral("ceza_master_switch"), QStringLiteral("0")},
    {QStringLiteral("ceza_senaryo"), QStringLiteral("Para")},
    {QStringLiteral("ceza_tolerans_gun"), QStringLiteral("0")},
    {QStringLiteral("ceza_gunluk_bedel"), QStringLiteral("1.0")},
    {QStringLiteral("kasa_bakiye"), QStringLiteral("0.0")},
    {QStringLiteral("uzatma_limiti"), QStringLiteral("1")},
    {QStringLiteral("okuma_xp_puani"), QStringLiteral("50")},
    {QStringLiteral("bronz_rozet_esigi"), QStringLiteral("3")},
    {QStringLiteral("gumus_rozet_esigi"), QStringLiteral("10")},
    {QStringLiteral("altin_rozet_esigi"), QStringLiteral("25")},
    {QStringLiteral("elmas_rozet_esigi"), QStringLiteral("50")},
    {QStringLiteral("oyunlastirma_sezonu"), QStringLiteral("1")},
};

} // namespace

class TestDbSchema : public QObject {
    Q_OBJECT

private slots:
    void new_database_has_every_column_in_order_data();
    void new_database_has_every_column_in_order();
    void new_database_is_seeded_silently();
    void second_start_keeps_values_and_restores_deleted_seeds();
    void old_file_gets_missing_columns_with_defaults();
    void null_season_is_backfilled_every_start();
    void quote_identifier();
    void desk_lookups_use_indexes_data();
    void desk_lookups_use_indexes();
    void long_lists_read_one_index_alone_data();
    void long_lists_read_one_index_alone();
    void award_count_reads_only_an_index();
};

// The columns are listed in the order the file must have them, and a column in the wrong place
// fails like a missing one.
void TestDbSchema::new_database_has_every_column_in_order_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("Ogrenciler") << "Ogrenciler"
                                << QStringList{"ogrenci_id",
                                               "okul_no",
                                               "okul_birimi",
                                               "ad",
                                               "soyad",
                                               "sinif",
                                               "veli_telefon",
                                               "ceza_borcu",
                                               "mahrumiyet_bitis",
                                               "durum",
                                               "xp",
                                               "okunan_kitap_sayisi",
                                               "rozetler",
                                               "basilan_sertifikalar"};
    QTest::newRow("Kitaplar") << "Kitaplar"
                              << QStringList{"kitap_id",     "isbn",        "kitap_adi", "yazar",
                                             "yayinevi",     "baski_yili",  "kategori",  "cevirmen",
                                             "sayfa_sayisi", "dil",         "raf_no",    "durum",
                                             "kapak_url",    "kayit_tarihi"};
    QTest::newRow("Odunc_Islemleri") << "Odunc_Islemleri"
                                     << QStringList{"islem_id",      "kitap_id",           "ogrenci_id",
                                                    "alis_tarihi",   "son_teslim_tarihi",  "teslim_tarihi",
                                                    "uzatma_sayisi", "oyunlastirma_sezonu"};
    QTest::newRow("Rezervasyonlar") << "Rezervasyonlar"
                                    << QStringList{"rez_id", "isbn", "ogrenci_id", "tarih", "durum"};
    QTest::newRow("SistemAyarlari") << "SistemAyarlari" << QStringList{"ayar_adi", "ayar_degeri"};
    QTest::newRow("DisiplinKayitlari")
        << "DisiplinKayitlari" << QStringList{"id",       "ogrenci_id", "islem_tarihi", "islem_tipi",
                                              "aciklama", "xp_degeri",  "tl_degeri"};
}

void TestDbSchema::new_database_has_every_column_in_order() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    test::TempDatabase tdb;
    auto db = tdb.open();
    QCOMPARE(columns_of(test::raw_conn(*db), table), columns);
}

void TestDbSchema::new_database_is_seeded_silently() {
    test::TempDatabase tdb;
    // Has to exist before the file is opened, since it is the output of the start itself that must
    // be empty.
    core::OutputCapture capture;
    auto db = tdb.open();
    QCOMPARE(settings_of(test::raw_conn(*db)), seeded);
    QVERIFY(capture.printed().isEmpty());
    QVERIFY(capture.logged().isEmpty());
    // A transaction left open by the setup would keep its locks on the file, and its writes would
    // be lost if the program ended without a commit.
    QVERIFY(!test::raw_conn(*db).in_transaction());
    // Defaults of the added columns apply to new rows.
    test::raw_conn(*db).execute(
        QStringLiteral("INSERT INTO Ogrenciler (okul_no, ad, soyad) VALUES ('1', 'Ali', 'Kaya')"));
    // Reads back columns the insert did not name, so the values come from the defaults of the
    // table.
    const auto s =
        test::raw_conn(*db)
            .execute(QStringLiteral("SELECT okul_birimi, durum, ceza_borcu, xp, rozetler FROM Ogrenciler"))
            .fetchone();
    QCOMPARE(s->at(0).toString(), QStringLiteral("Genel"));
    QCOMPARE(s->at(1).toString(), QStringLiteral("Aktif"));
    QCOMPARE(s->at(2).toDouble(), 0.0);
    QCOMPARE(s->at(3).toInt(), 0);
    QCOMPARE(s->at(4).toString(), QString());
}

// The first manager is confined to a block, so it is destroyed and its file closed before the
// second start.
void TestDbSchema::second_start_keeps_values_and_restores_deleted_seeds() {
    test::TempDatabase tdb;
    {
        auto db = tdb.open();
        // One setting is changed and another deleted, to tell the two duties of a start apart: it
        // must leave Hibrit as it is and bring kasa_bakiye back as 0.0.
        QVERIFY(db->set_ayar(QStringLiteral("ceza_senaryo"), QStringLiteral("Hibrit")));
        test::raw_conn(*db).execute(
            QStringLiteral("DELETE FROM SistemAyarlari WHERE ayar_adi = 'kasa_bakiye'"));
        // Without the commit the deletion would be undone when the connection closes, and the
        // second start would have nothing to restore.
        test::raw_conn(*db).commit();
    }
    core::OutputCapture capture;
    auto db = tdb.open();
    QMap<QString, QString> expected = seeded;
    expected[QStringLiteral("ceza_senaryo")] = QStringLiteral("Hibrit");
    QCOMPARE(settings_of(test::raw_conn(*db)), expected);
    QVERIFY(capture.printed().isEmpty());
    // A start that finds the file in order must not leave a backup behind; the directory may be
    // missing or empty.
    QDir backups(tdb.backup_dir());
    QVERIFY(!backups.exists() || backups.isEmpty());
}

void TestDbSchema::old_file_gets_missing_columns_with_defaults() {
    test::TempDatabase tdb;
    {
        // A file of an older version: the unit already there, the later columns missing.
        sql::Connection old = tdb.open_raw();
        old.execute(QStringLiteral(
            "CREATE TABLE Ogrenciler (ogrenci_id INTEGER PRIMARY KEY AUTOINCREMENT, okul_no TEXT NOT NULL, "
            "okul_birimi TEXT NOT NULL DEFAULT 'Genel', ad TEXT NOT NULL, soyad TEXT NOT NULL, "
            "sinif TEXT, UNIQUE (okul_birimi, okul_no))"));
        old.execute(QStringLiteral(
            "CREATE TABLE Odunc_Islemleri (islem_id INTEGER PRIMARY KEY AUTOINCREMENT, kitap_id TEXT, "
            "ogrenci_id INTEGER, alis_tarihi DATE NOT NULL, son_teslim_tarihi DATE NOT NULL, "
            "teslim_tarihi DATE)"));
        old.execute(QStringLiteral("INSERT INTO Ogrenciler (okul_no, ad, soyad) VALUES ('7', 'Eda', 'Su')"));
        old.execute(QStringLiteral(
            "INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, son_teslim_tarihi) "
            "VALUES ('K1', 1, '2024-01-01', '2024-01-15')"));
        // Both old rows must be in the file before the block ends, as they are what the new
        // defaults are checked on.
        old.commit();
    }
    core::OutputCapture capture;
    auto db = tdb.open();
    QVERIFY(capture.printed().isEmpty());
    // The old table has six columns and gains eight. They must follow in the same order as in a
    // new file, so that both kinds of file look alike.
    QCOMPARE(columns_of(test::raw_conn(*db), QStringLiteral("Ogrenciler")),
             (QStringList{"ogrenci_id", "okul_no", "okul_birimi", "ad", "soyad", "sinif", "veli_telefon",
                          "ceza_borcu", "mahrumiyet_bitis", "durum", "xp", "okunan_kitap_sayisi", "rozetler",
                          "basilan_sertifikalar"}));
    // The student was stored before these columns existed, so this checks that rows already there
    // get the defaults too, not just new ones.
    const auto s = test::raw_conn(*db)
                       .execute(QStringLiteral("SELECT durum, ceza_borcu, xp, okunan_kitap_sayisi, rozetler, "
                                               "basilan_sertifikalar FROM Ogrenciler"))
                       .fetchone();
    QCOMPARE(s->at(0).toString(), QStringLiteral("Aktif"));
    QCOMPARE(s->at(1).toDouble(), 0.0);
    QCOMPARE(s->at(2).toInt(), 0);
    QCOMPARE(s->at(3).toInt(), 0);
    QCOMPARE(s->at(4).toString(), QString());
    QCOMPARE(s->at(5).toString(), QString());
    const auto loan =
        test::raw_conn(*db)
            .execute(QStringLiteral("SELECT uzatma_sayisi, oyunlastirma_sezonu FROM Odunc_Islemleri"))
            .fetchone();
    // The old loan counts as never extended and belongs to season 1.
    QCOMPARE(loan->at(0).toInt(), 0);
    QCOMPARE(loan->at(1).toInt(), 1);
}

void TestDbSchema::null_season_is_backfilled_every_start() {
    test::TempDatabase tdb;
    {
        auto db = tdb.open();
        // Neither the copy K1 nor student 1 exists in this file. The setting belongs to this
        // connection, so the next start is not affected by it.
        test::raw_conn(*db).execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        // Naming the column with NULL bypasses its default; leaving it out would store the default
        // season instead.
        test::raw_conn(*db).execute(QStringLiteral(
            "INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, son_teslim_tarihi, "
            "oyunlastirma_sezonu) VALUES ('K1', 1, '2024-01-01', '2024-01-15', NULL)"));
        test::raw_conn(*db).commit();
    }
    // The column already exists at this start, so the season is filled in by a step that does not
    // depend on the column having just been added.
    auto db = tdb.open();
    QCOMPARE(test::raw_conn(*db)
                 .execute(QStringLiteral("SELECT oyunlastirma_sezonu FROM Odunc_Islemleri"))
                 .fetchone()
                 ->at(0)
                 .toInt(),
             1);
}

void TestDbSchema::quote_identifier() {
    QCOMPARE(DatabaseManager::_quote_identifier(QStringLiteral("okul_no")), QStringLiteral("\"okul_no\""));
    // A quote inside a name is doubled: a"b becomes "a""b". Left single it would end the name
    // early and turn the rest into SQL.
    QCOMPARE(DatabaseManager::_quote_identifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // Digits are quoted like other names, since a bare 12 would be read as a number.
    QCOMPARE(DatabaseManager::_quote_identifier(QString::number(12)), QStringLiteral("\"12\""));
}

void TestDbSchema::desk_lookups_use_indexes_data() {
    QTest::addColumn<QString>("statement");
    QTest::newRow("open loan of a copy")
        << "SELECT * FROM Odunc_Islemleri WHERE kitap_id = 'K' AND teslim_tarihi IS NULL";
    QTest::newRow("open loans of a student")
        << "SELECT COUNT(*) FROM Odunc_Islemleri WHERE ogrenci_id = 1 AND teslim_tarihi IS NULL";
    QTest::newRow("all open loans") << "SELECT COUNT(*) FROM Odunc_Islemleri WHERE teslim_tarihi IS NULL";
    QTest::newRow("newest lendings")
        << "SELECT * FROM Odunc_Islemleri ORDER BY alis_tarihi DESC, islem_id DESC LIMIT 10";
    QTest::newRow("reservation queue")
        << "SELECT * FROM Rezervasyonlar WHERE isbn = '9' AND durum = 'Bekliyor'";
    QTest::newRow("copies of an isbn") << "SELECT * FROM Kitaplar WHERE isbn = '9'";
    // This update has a place here because a start fills in null seasons; without an index it
    // would go through every loan each time.
    QTest::newRow("season backfill")
        << "UPDATE Odunc_Islemleri SET oyunlastirma_sezonu = 1 WHERE oyunlastirma_sezonu IS NULL";
    QTest::newRow("students of a number")
        << "SELECT * FROM Ogrenciler WHERE okul_no = '15' AND durum = 'Aktif'";
}

// EXPLAIN QUERY PLAN describes a statement without running it, so the UPDATE can be checked in the
// same way as the reads.
void TestDbSchema::desk_lookups_use_indexes() {
    QFETCH(QString, statement);
    test::TempDatabase tdb;
    auto db = tdb.open();
    QStringList plan;
    for (const sql::Row& row :
         test::raw_conn(*db).execute(QStringLiteral("EXPLAIN QUERY PLAN ") + statement).fetchall())
        plan << row[u"detail"].toString();
    // SQLite names the index in a plan line such as "SEARCH ... USING INDEX", while a walk through
    // the bare table has no such word. The plan is joined into the message so that a failure shows
    // what was chosen.
    QVERIFY2(plan.join(u'\n').contains(QStringLiteral("INDEX")), qPrintable(plan.join(u'\n')));
}

void TestDbSchema::long_lists_read_one_index_alone_data() {
    QTest::addColumn<QString>("statement");
    QTest::newRow("book list by title") << "SELECT kitap_id, isbn, kitap_adi, yazar, raf_no, durum, "
                                           "kapak_url FROM Kitaplar ORDER BY kitap_adi, "
                                           "rowid";
    // A pattern that begins with % cannot be narrowed to a range, so every title is looked at.
    // What the index can still save is reading the table itself and sorting.
    QTest::newRow("title search")
        << "SELECT kitap_id, isbn, kitap_adi, yazar, raf_no, durum, kapak_url FROM Kitaplar WHERE kitap_adi "
           "LIKE '%a%' ORDER BY kitap_adi, rowid";
    // The length is taken in bytes and goes first, so that numbers sort by size: descending, SLV10
    // with 5 bytes comes before SLV9 with 4, where plain text order would put SLV9 on top.
    QTest::newRow("inventory ids, longest first")
        << "SELECT kitap_id, length(CAST(kitap_id AS BLOB)) FROM Kitaplar WHERE kitap_id LIKE 'SLV%' "
           "AND length(CAST(kitap_id AS BLOB)) < 9 "
           "ORDER BY length(CAST(kitap_id AS BLOB)) DESC, kitap_id COLLATE NOCASE DESC";
}

void TestDbSchema::long_lists_read_one_index_alone() {
    // On a file an earlier version left with its bare title index too.
    QFETCH(QString, statement);
    test::TempDatabase tdb;
    {
        auto db = tdb.open();
        // The second start then runs with both title indexes present, and the planner must still
        // pick the one that holds all the listed columns.
        test::raw_conn(*db).execute(
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_kitap_adi ON Kitaplar (kitap_adi)"));
    }
    auto db = tdb.open();
    QStringList plan;
    for (const sql::Row& row :
         test::raw_conn(*db).execute(QStringLiteral("EXPLAIN QUERY PLAN ") + statement).fetchall())
        plan << row[u"detail"].toString();
    const QString described = plan.join(u'\n');
    // Covering means the index alone holds every column the statement needs, so the table is not
    // read for each row.
    QVERIFY2(plan.first().contains(QStringLiteral("COVERING INDEX")), qPrintable(described));
    // SQLite adds this line when it has to sort the result itself. Its absence shows that the rows
    // already leave the index in the wanted order.
    QVERIFY2(!described.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY")), qPrintable(described));
}

// The count filters on copy, student, season and return, so an index has to hold all four for the
// table to be left alone.
void TestDbSchema::award_count_reads_only_an_index() {
    test::TempDatabase tdb;
    auto db = tdb.open();
    const sql::Rows plan =
        test::raw_conn(*db)
            .execute(QStringLiteral(
                "EXPLAIN QUERY PLAN SELECT COUNT(*) FROM Odunc_Islemleri WHERE kitap_id = 'K' "
                "AND ogrenci_id = 1 AND oyunlastirma_sezonu = 1 AND teslim_tarihi IS NOT NULL"))
            .fetchall();
    // One plan line means one pass with no further step, and it makes the index below valid.
    QCOMPARE(plan.size(), 1);
    QVERIFY2(plan[0][u"detail"].toString().contains(QStringLiteral("COVERING INDEX")),
             qPrintable(plan[0][u"detail"].toString()));
}

QTEST_GUILESS_MAIN(TestDbSchema)
#include "tst_db_schema.moc"
