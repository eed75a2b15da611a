/*
 * Checks what opening a database does to a students table in which the school number is not yet
 * unique per school unit: a dated safety copy is made, the table is rebuilt with a unit column,
 * and a second open finds nothing left to do. Most tests write an older layout through a raw
 * connection, let TempDatabase::open() do the work, and then look at the tables, the backup folder
 * or the error text. Others cover layouts that need no rebuild and the ways one can fail. The
 * clock is fixed because the names of the copies carry its time.
 */
#include "core/clock.h"
#include "db/cipher_format.h"
#include "support/file_modes.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QDir>
#include <QTest>

namespace {

// The number alone is unique and there is no okul_birimi or durum, so opening has to supply both.
const QString old_students_table = QStringLiteral(
    "CREATE TABLE Ogrenciler (ogrenci_id INTEGER PRIMARY KEY AUTOINCREMENT, okul_no TEXT NOT NULL UNIQUE, "
    "ad TEXT NOT NULL, soyad TEXT NOT NULL, sinif TEXT, veli_telefon TEXT)");

// Declares no unique constraint itself; a test adds the index it wants to try. The untyped notlar
// column and the quoted default of durum are there to be read back after the rebuild.
const QString unit_table_with_lone_number_index = QStringLiteral(
    "CREATE TABLE Ogrenciler (ogrenci_id INTEGER PRIMARY KEY AUTOINCREMENT, okul_no TEXT NOT NULL, "
    "okul_birimi TEXT, ad TEXT NOT NULL, soyad TEXT NOT NULL, sinif TEXT, notlar, durum TEXT DEFAULT "
    "'Aktif')");

// Sorted by name, which is also the order of time, as the names carry date and time. A missing
// folder gives an empty list, the same as no copies.
QStringList backups_in(const test::TempDatabase& tdb) {
    return QDir(tdb.backup_dir()).entryList(QDir::Files, QDir::Name);
}

// Statements run in the order given, so tables come before their rows and indexes. The connection
// closes on return, leaving the file free for the open that follows.
void write_fixture(const test::TempDatabase& tdb, const QStringList& statements) {
    sql::Connection c = tdb.open_raw();
    for (const QString& s : statements)
        c.execute(s);
    c.commit();
}

// Returns the message of the AppError that opening raised, or an empty string if it went through;
// the manager opened is dropped at once. Other exceptions are not caught and fail the test.
QString error_of(const test::TempDatabase& tdb) {
    try {
        tdb.open();
    } catch (const core::AppError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestDbIdentity : public QObject {
    Q_OBJECT

private slots:
    // The second argument, 42917, is microseconds: with the date and time it yields
    // 20250131_174503_042917 in the copy's name, padded to six digits.
    void init() {
        fixed_clock =
            std::make_shared<core::FixedClock>(QDateTime(QDate(2025, 1, 31), QTime(17, 45, 3)), 42917);
        clock_guard = std::make_unique<core::ScopedClock>(fixed_clock);
    }
    // Drops the old guard before init() makes the next one; plain assignment there would build the
    // new guard while the old still existed.
    void cleanup() { clock_guard.reset(); }

    void current_schema_needs_no_rebuild();
    void table_without_unit_is_rebuilt_once();
    void unit_values_are_normalised_and_lone_number_index_dropped();
    void other_indexes_trigger_nothing_data();
    void other_indexes_trigger_nothing();
    void colliding_rows_leave_the_old_table();
    void dangling_reference_is_reported_after_commit();
    void table_without_school_number_is_refused();
    void safety_copy_holds_the_latest_write();

private:
    std::shared_ptr<core::FixedClock> fixed_clock;
    std::unique_ptr<core::ScopedClock> clock_guard;
};

// A database the program has just created must already satisfy the check, and it is closed before
// the second open, which would leave a copy behind if it rebuilt.
void TestDbIdentity::current_schema_needs_no_rebuild() {
    test::TempDatabase tdb;
    auto db = tdb.open();
    QVERIFY(!db->_student_identity_schema_needs_rebuild());
    db.reset();
    db = tdb.open();
    QVERIFY(backups_in(tdb).isEmpty());
}

// Ids 5 and 9 leave gaps, so a rebuild that numbered rows afresh would give 1 and 2 and break the
// loan that points to student 9.
void TestDbIdentity::table_without_unit_is_rebuilt_once() {
    test::TempDatabase tdb;
    write_fixture(
        tdb,
        {old_students_table,
         QStringLiteral("INSERT INTO Ogrenciler (ogrenci_id, okul_no, ad, soyad, sinif) VALUES "
                        "(5, '101', 'Ali', 'Kaya', '9-A'), (9, '102', 'Ece', 'Tan', NULL)"),
         QStringLiteral(
             "CREATE TABLE Kitaplar (kitap_id TEXT PRIMARY KEY, isbn TEXT, kitap_adi TEXT NOT NULL, "
             "yazar TEXT, yayinevi TEXT, baski_yili TEXT, kategori TEXT, cevirmen TEXT, "
             "sayfa_sayisi TEXT, dil TEXT, raf_no TEXT, durum TEXT DEFAULT 'Rafta')"),
         QStringLiteral("INSERT INTO Kitaplar (kitap_id, kitap_adi) VALUES ('K1', 'Kitap')"),
         QStringLiteral("CREATE TABLE Odunc_Islemleri (islem_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "kitap_id TEXT, ogrenci_id INTEGER, alis_tarihi DATE NOT NULL, "
                        "son_teslim_tarihi DATE NOT NULL, teslim_tarihi DATE, "
                        "FOREIGN KEY (kitap_id) REFERENCES Kitaplar(kitap_id), "
                        "FOREIGN KEY (ogrenci_id) REFERENCES Ogrenciler(ogrenci_id))"),
         QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, son_teslim_tarihi) "
                        "VALUES ('K1', 9, '2025-01-02', '2025-01-17')")});
    {
        auto db = tdb.open();
        QCOMPARE(backups_in(tdb),
                 QStringList{QStringLiteral("selvor_oncesi_okul_birimi_20250131_174503_042917.db")});
        QStringList columns;
        for (const sql::Row& r :
             test::raw_conn(*db).execute(QStringLiteral("PRAGMA table_info(Ogrenciler)")).fetchall())
            columns << r[u"name"].toString();
        // Compares only the first seven, as columns the program adds itself, such as durum, may
        // follow. The unit must come right after the number.
        QCOMPARE(columns.mid(0, 7), (QStringList{"ogrenci_id", "okul_no", "okul_birimi", "ad", "soyad",
                                                 "sinif", "veli_telefon"}));
        const sql::Rows rows =
            test::raw_conn(*db)
                .execute(QStringLiteral("SELECT ogrenci_id, okul_no, okul_birimi, ad, durum "
                                        "FROM Ogrenciler ORDER BY ogrenci_id"))
                .fetchall();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][0].toInt(), 5);
        QCOMPARE(rows[1][0].toInt(), 9);
        QCOMPARE(rows[0][u"okul_birimi"].toString(), QStringLiteral("Genel"));
        QCOMPARE(rows[1][u"okul_birimi"].toString(), QStringLiteral("Genel"));
        QCOMPARE(rows[1][u"durum"].toString(), QStringLiteral("Aktif"));
        // The loan still finds its student by id.
        QCOMPARE(test::raw_conn(*db)
                     .execute(QStringLiteral("SELECT s.ad FROM Odunc_Islemleri o JOIN Ogrenciler s "
                                             "ON s.ogrenci_id = o.ogrenci_id"))
                     .fetchone()
                     ->at(0)
                     .toString(),
                 QStringLiteral("Ece"));
        // The same number is now allowed once per unit.
        test::raw_conn(*db).execute(QStringLiteral(
            "INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad) VALUES ('101', 'Lise', 'A', 'B')"));
        // Number 101 now exists in Genel and in Lise; a second 101 in Lise breaks the uniqueness
        // of the pair.
        QVERIFY_THROWS_EXCEPTION(sql::Error, test::raw_conn(*db).execute(QStringLiteral(
                                                 "INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, "
                                                 "soyad) VALUES ('101', 'Lise', 'C', 'D')")));
        test::raw_conn(*db).commit();
        // Foreign key enforcement is a setting of the connection, so the rebuild must not leave it
        // switched off for the work that follows.
        QVERIFY(
            test::raw_conn(*db).execute(QStringLiteral("PRAGMA foreign_keys")).fetchone()->at(0).toInt() ==
            1);
    }
    // The safety copy is the old file, and opens with the same key; its owner alone may read it.
    QVERIFY(test::is_owner_only(QDir(tdb.backup_dir()).filePath(backups_in(tdb).first())));
    {
        // Closed before the backups are listed: while open, the copy has its own log beside it.
        sql::Connection copy =
            sql::Connection::open(QDir(tdb.backup_dir()).filePath(backups_in(tdb).first()));
        // Must come before the first query, because the copy is encrypted like the original.
        cipher_format::apply_key(copy, test::test_key);
        QCOMPARE(copy.execute(QStringLiteral("SELECT count(*) FROM Ogrenciler")).fetchone()->at(0).toInt(),
                 2);
        QVERIFY(
            !copy.execute(QStringLiteral("SELECT * FROM Ogrenciler")).fetchone()->has_column(u"okul_birimi"));
    }

    auto again = tdb.open();
    QCOMPARE(backups_in(tdb).size(), 1);
}

// The unit column exists here, but tek_no still makes the number unique by itself, and that alone
// calls for the rebuild. The Ogrenciler_yeni table already there must neither stop it nor survive
// it.
void TestDbIdentity::unit_values_are_normalised_and_lone_number_index_dropped() {
    test::TempDatabase tdb;
    write_fixture(tdb,
                  {unit_table_with_lone_number_index,
                   QStringLiteral("CREATE UNIQUE INDEX tek_no ON Ogrenciler(okul_no)"),
                   QStringLiteral("CREATE TABLE Ogrenciler_yeni (artik TEXT)"),
                   QStringLiteral("INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad, notlar) VALUES "
                                  "('1', '  Lise ', 'A', 'B', 'x'), ('2', '', 'C', 'D', NULL), "
                                  "('3', NULL, 'E', 'F', NULL), ('4', '   ', 'G', 'H', NULL)")});
    auto db = tdb.open();
    QCOMPARE(backups_in(tdb).size(), 1);
    QStringList units;
    for (const sql::Row& r :
         test::raw_conn(*db)
             .execute(QStringLiteral("SELECT okul_birimi FROM Ogrenciler ORDER BY okul_no"))
             .fetchall())
        units << r[0].toString();
    // Trimming turns '  Lise ' into Lise; an empty text, NULL and blanks alone all become Genel.
    QCOMPARE(units, (QStringList{"Lise", "Genel", "Genel", "Genel"}));
    QVERIFY(!db->_student_identity_schema_needs_rebuild());
    // A column without a declared type comes out as TEXT; a default keeps its text.
    QMap<QString, sql::Row> info;
    for (const sql::Row& r :
         test::raw_conn(*db).execute(QStringLiteral("PRAGMA table_info(Ogrenciler)")).fetchall())
        info.insert(r[u"name"].toString(), r);
    QCOMPARE(info[QStringLiteral("notlar")][u"type"].toString(), QStringLiteral("TEXT"));
    QCOMPARE(info[QStringLiteral("durum")][u"dflt_value"].toString(), QStringLiteral("'Aktif'"));
    QVERIFY(!test::raw_conn(*db)
                 .execute(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'Ogrenciler_yeni'"))
                 .fetchone());
    db.reset();
    auto again = tdb.open();
    QCOMPARE(backups_in(tdb).size(), 1);
}

// Neither index forbids the same number twice by itself: one is not unique, the other lets a
// number recur in another class.
void TestDbIdentity::other_indexes_trigger_nothing_data() {
    QTest::addColumn<QString>("index");
    QTest::newRow("plain index on the number") << "CREATE INDEX i_no ON Ogrenciler(okul_no)";
    QTest::newRow("unique over number and class")
        << "CREATE UNIQUE INDEX i_no_sinif ON Ogrenciler(okul_no, sinif)";
}

void TestDbIdentity::other_indexes_trigger_nothing() {
    QFETCH(QString, index);
    test::TempDatabase tdb;
    write_fixture(tdb, {unit_table_with_lone_number_index, index});
    auto db = tdb.open();
    QVERIFY(backups_in(tdb).isEmpty());
}

void TestDbIdentity::colliding_rows_leave_the_old_table() {
    test::TempDatabase tdb;
    // Two rows that end with the same unit and number once the unit is trimmed; a partial
    // unique index on the number alone asks for the rebuild without refusing them.
    write_fixture(tdb, {unit_table_with_lone_number_index,
                        QStringLiteral("INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad) VALUES "
                                       "('1', 'Lise', 'A', 'B'), ('1', ' Lise', 'C', 'D')"),
                        QStringLiteral("CREATE UNIQUE INDEX tek_no ON Ogrenciler(okul_no) WHERE ad = 'A'")});

    const QString error = error_of(tdb);
    QVERIFY2(error.startsWith(QStringLiteral("Öğrenci kimlik şeması güncellenemedi. Güvenlik yedeği: ")),
             qPrintable(error));
    QVERIFY(error.endsWith(QStringLiteral(".db")));
    QCOMPARE(backups_in(tdb).size(), 1);

    sql::Connection c = tdb.open_raw();
    QCOMPARE(c.execute(QStringLiteral("SELECT count(*) FROM Ogrenciler")).fetchone()->at(0).toInt(), 2);
    // The one index is tek_no: an INTEGER PRIMARY KEY gets no index of its own and the table
    // declares no UNIQUE. Finding it, with no Ogrenciler_yeni left, shows that the failed rebuild
    // was undone as a whole.
    QCOMPARE(
        c.execute(QStringLiteral(
                      "SELECT count(*) FROM sqlite_master WHERE tbl_name = 'Ogrenciler' AND type = 'index'"))
            .fetchone()
            ->at(0)
            .toInt(),
        1);
    QVERIFY(!c.execute(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'Ogrenciler_yeni'"))
                 .fetchone());
    c.close();

    // Every start tries again, with a new safety copy.
    fixed_clock->set(QDateTime(QDate(2025, 1, 31), QTime(17, 46, 0)), 1);
    // With the clock moved on, the second copy gets a name of its own and does not fall on the
    // first.
    QVERIFY(!error_of(tdb).isEmpty());
    QCOMPARE(backups_in(tdb).size(), 2);
}

// Student 77 does not exist; the row goes in because SQLite does not enforce foreign keys unless
// told to. Unlike a collision, this is found only after the new table is committed, so the error
// does not undo the rebuild.
void TestDbIdentity::dangling_reference_is_reported_after_commit() {
    test::TempDatabase tdb;
    write_fixture(
        tdb, {old_students_table,
              QStringLiteral("INSERT INTO Ogrenciler (okul_no, ad, soyad) VALUES ('1', 'A', 'B')"),
              QStringLiteral(
                  "CREATE TABLE DisiplinKayitlari (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                  "ogrenci_id INTEGER NOT NULL, islem_tarihi DATETIME NOT NULL, islem_tipi TEXT NOT NULL, "
                  "aciklama TEXT, xp_degeri INTEGER DEFAULT 0, tl_degeri REAL DEFAULT 0.0, "
                  "FOREIGN KEY (ogrenci_id) REFERENCES Ogrenciler(ogrenci_id))"),
              QStringLiteral("INSERT INTO DisiplinKayitlari (ogrenci_id, islem_tarihi, islem_tipi) "
                             "VALUES (77, '2025-01-01 10:00:00', 'Not')")});
    const QString error = error_of(tdb);
    QVERIFY2(error.startsWith(QStringLiteral(
                 "Öğrenci kimlik göçü yabancı anahtar kontrolünden geçemedi. Güvenlik yedeği: ")),
             qPrintable(error));
    // The rebuild stands; the next start needs none and goes on.
    auto db = tdb.open();
    QVERIFY(test::raw_conn(*db).execute(QStringLiteral("SELECT okul_birimi FROM Ogrenciler")).fetchone());
    QCOMPARE(backups_in(tdb).size(), 1);
}

// The copy is made before the columns are examined, so one exists even though the table is refused
// and stays as it was.
void TestDbIdentity::table_without_school_number_is_refused() {
    test::TempDatabase tdb;
    write_fixture(tdb, {QStringLiteral("CREATE TABLE Ogrenciler (ogrenci_id INTEGER PRIMARY KEY, ad TEXT)"),
                        QStringLiteral("INSERT INTO Ogrenciler (ad) VALUES ('A')")});
    QCOMPARE(error_of(tdb), QStringLiteral("Öğrenci kimlik göçü için okul numarası sütunu bulunamadı."));
    QCOMPARE(backups_in(tdb).size(), 1);
    sql::Connection c = tdb.open_raw();
    QStringList columns;
    for (const sql::Row& r : c.execute(QStringLiteral("PRAGMA table_info(Ogrenciler)")).fetchall())
        columns << r[u"name"].toString();
    QCOMPARE(columns, (QStringList{"ogrenci_id", "ad"}));
}

// A copy of the main file alone would miss rows that are only in the log. The earlier connection
// stays open through the test, since closing the last one would move the log into the file.
void TestDbIdentity::safety_copy_holds_the_latest_write() {
    test::TempDatabase tdb;
    // The old table's rows are still in the log of a program that has the file open.
    sql::Connection earlier = tdb.open_raw();
    earlier.execute(QStringLiteral("PRAGMA journal_mode = WAL")).fetchall();
    earlier.execute(old_students_table);
    earlier.execute(
        QStringLiteral("INSERT INTO Ogrenciler (okul_no, ad, soyad) VALUES ('101', 'Ali', 'Kaya')"));
    earlier.commit();
    tdb.open().reset();

    sql::Connection copy = sql::Connection::open(QDir(tdb.backup_dir()).filePath(backups_in(tdb).value(0)));
    cipher_format::apply_key(copy, test::test_key);
    QCOMPARE(copy.execute(QStringLiteral("SELECT ad FROM Ogrenciler")).fetchone()->at(0).toString(),
             QStringLiteral("Ali"));
}

QTEST_GUILESS_MAIN(TestDbIdentity)
#include "tst_db_identity.moc"
