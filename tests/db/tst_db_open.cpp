/*
 * Opens database files in various states through DatabaseManager and checks what becomes of each:
 * a new file is created encrypted, a plain one is converted and its plain copy kept beside it, and
 * a damaged file or a wrong key is refused. Helpers build the fixtures and overwrite chosen pages;
 * the tests then compare file bytes, permissions, printed lines and messages. A refusal must leave
 * the file byte for byte as it was. The last test follows the write-ahead log from its creation to
 * its removal on closing.
 */
#include "core/output.h"
#include "platform/key_source.h"
#include "support/file_modes.h"
#include "support/raw_sql.h"
#include "support/scoped_variable.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Printed before the conversion starts, so a conversion that fails has printed it too. The line in
// converted follows only on success.
const QString detected =
    QStringLiteral("Siber Güvenlik: Şifresiz veritabanı tespit edildi! Çelik kasaya taşınıyor...");
const QString converted =
    QStringLiteral("Siber Güvenlik: Veri göçü başarıyla tamamlandı. Artık verileriniz kilit altında!");

// Notlar and its two rows show that the conversion carries over more than Kitaplar. It is created
// last, and failed_conversion_keeps_the_plain_file relies on its rows lying in the last page. The
// book gets no durum, so it takes the column default.
void write_plain_fixture(const test::TempDatabase& tdb) {
    sql::Connection plain = tdb.open_plain();
    plain.execute(QStringLiteral(
        "CREATE TABLE Kitaplar (kitap_id TEXT PRIMARY KEY, isbn TEXT, kitap_adi TEXT NOT NULL, "
        "yazar TEXT, yayinevi TEXT, baski_yili TEXT, kategori TEXT, cevirmen TEXT, "
        "sayfa_sayisi TEXT, dil TEXT, raf_no TEXT, durum TEXT DEFAULT 'Rafta')"));
    plain.execute(QStringLiteral("CREATE TABLE Notlar (x TEXT)"));
    plain.execute(
        QStringLiteral("INSERT INTO Kitaplar (kitap_id, kitap_adi) VALUES ('SLV0001', 'Çalıkuşu')"));
    plain.execute(QStringLiteral("INSERT INTO Notlar VALUES ('not 1'), ('not 2')"));
    plain.commit();
    plain.close();
}

// SQLite opens a file without reading it, so opening alone proves nothing. The query on
// sqlite_master has to read the first page, and fails there if the content is encrypted.
bool readable_without_key(const test::TempDatabase& tdb) {
    sql::Connection c = tdb.open_plain();
    try {
        c.execute(QStringLiteral("SELECT count(*) FROM sqlite_master")).fetchall();
        return true;
    } catch (const sql::Error&) {
        return false;
    }
}

// WriteOnly truncates, so earlier content is gone. A check that fails in here returns from the
// helper alone: the test is marked as failed but runs on.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Overwrites `length` bytes at `offset` of every page from `first_page` (counted from 1) on.
void damage_pages(const QString& path, int page_size, int first_page, int offset, int length) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The division drops an incomplete page at the end; only whole pages are overwritten.
    const qint64 pages = f.size() / page_size;
    for (qint64 page = first_page; page <= pages; ++page) {
        // Pages count from 1 but file positions from 0: with pages of 4096 bytes, page 2 and
        // offset 200 give position 4296.
        QVERIFY(f.seek((page - 1) * page_size + offset));
        f.write(QByteArray(length, '\xff'));
    }
}

// The page size written in a plain file's header.
int plain_page_size(const QByteArray& bytes) {
    // SQLite stores the size in two bytes, high byte first: 0x10 0x00 gives 4096. The cast to
    // quint8 keeps bytes from 0x80 up from turning negative.
    const int stored = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    // 65536 does not fit into two bytes, so the format writes it as 1.
    return stored == 1 ? 65536 : stored;
}

// Makes the file the test opens: `fixture` names the damage.
void make_fixture(const test::TempDatabase& tdb, const QString& fixture) {
    if (fixture == u"empty") {
        write_file(tdb.db_path(), QByteArray());
        return;
    }
    if (fixture == u"plain header") {
        // The length 16 is given because the header ends in a zero byte, at which a plain C string
        // would stop. With the 4080 filler bytes the file is 4096 bytes long: it looks plain, but
        // nothing after the header is a valid database.
        write_file(tdb.db_path(), QByteArray("SQLite format 3\0", 16) + QByteArray(4080, 'Z'));
        return;
    }
    int page_size = 0;
    {
        // The remaining fixtures start from a real encrypted database. The block closes it again
        // before its file is changed from outside. The name "wrong key" matches no branch below,
        // so that file stays intact.
        auto db = tdb.open();
        // The engine's page size, which differs between SQLCipher versions: the damage starts
        // after a whole first page.
        page_size = test::raw_conn(*db).execute(QStringLiteral("PRAGMA page_size")).fetchone()->at(0).toInt();
    }
    QVERIFY(page_size > 0);
    // One and a half pages remain, for example 6144 bytes with pages of 4096: the first page is
    // whole and the second is cut. The other branch keeps the length and spoils 40 bytes in every
    // page from the second on.
    if (fixture == u"cut short")
        QVERIFY(QFile::resize(tdb.db_path(), page_size * 3 / 2));
    else if (fixture == u"later pages")
        damage_pages(tdb.db_path(), page_size, 2, 200, 40);
}

} // namespace

class TestDbOpen : public QObject {
    Q_OBJECT

private slots:
    void new_file_is_encrypted_and_opens_only_with_its_key();
    void wrong_key_fails_and_leaves_the_file_alone();
    void plain_file_is_converted_once();
    void earlier_plain_copy_is_replaced();
    void refused_file_is_left_alone_data();
    void refused_file_is_left_alone();
    void failed_conversion_keeps_the_plain_file();
    void commits_go_through_a_private_log_that_closing_removes_data();
    void commits_go_through_a_private_log_that_closing_removes();
};

void TestDbOpen::new_file_is_encrypted_and_opens_only_with_its_key() {
    test::TempDatabase tdb;
    core::OutputCapture capture;
    // Opened and closed at once, so the file on disk is finished before its permissions and bytes
    // are checked.
    tdb.open().reset();
    QVERIFY(capture.printed().isEmpty());
    QVERIFY(test::is_owner_only(tdb.db_path()));
    QVERIFY(!tdb.file_bytes().startsWith("SQLite format 3"));
    QVERIFY(!readable_without_key(tdb));
    // In the format every release of the program writes, whatever the engine's defaults.
    sql::Connection keyed = tdb.open_with_sqlcipher_3_settings();
    // A new database holds 13 settings. The number has to follow when the default settings change.
    QCOMPARE(keyed.execute(QStringLiteral("SELECT count(*) FROM SistemAyarlari")).fetchone()->at(0).toInt(),
             13);
}

void TestDbOpen::wrong_key_fails_and_leaves_the_file_alone() {
    test::TempDatabase tdb;
    tdb.open().reset();
    const QByteArray before = tdb.file_bytes();
    // Besides failing, the open must not take the file for a plain one: the bytes stay equal and
    // no .eski_sifresiz.bak appears.
    QVERIFY_THROWS_EXCEPTION(sql::Error, tdb.open(QStringLiteral("başka anahtar")));
    QCOMPARE(tdb.file_bytes(), before);
    QVERIFY(!QFile::exists(tdb.db_path() + QStringLiteral(".eski_sifresiz.bak")));
}

void TestDbOpen::plain_file_is_converted_once() {
    test::TempDatabase tdb;
    write_plain_fixture(tdb);
    core::OutputCapture capture;
    {
        auto db = tdb.open();
        QCOMPARE(capture.printed(), (QStringList{detected, converted}));
        const auto book =
            test::raw_conn(*db).execute(QStringLiteral("SELECT kitap_adi, durum FROM Kitaplar")).fetchone();
        QCOMPARE((*book)[u"kitap_adi"].toString(), QStringLiteral("Çalıkuşu"));
        QCOMPARE((*book)[u"durum"].toString(), STATUS_RAFTA);
        QCOMPARE(test::raw_conn(*db)
                     .execute(QStringLiteral("SELECT count(*) FROM Notlar"))
                     .fetchone()
                     ->at(0)
                     .toInt(),
                 2);
    }
    QVERIFY(!readable_without_key(tdb));
    sql::Connection converted_file = tdb.open_with_sqlcipher_3_settings();
    QCOMPARE(converted_file.execute(QStringLiteral("SELECT count(*) FROM Notlar")).fetchone()->at(0).toInt(),
             2);
    // Closed before the manager opens the same file again below.
    converted_file.close();
    QVERIFY(test::is_owner_only(tdb.db_path()));
    const QString plain_copy = tdb.db_path() + QStringLiteral(".eski_sifresiz.bak");
    QVERIFY(QFile::exists(plain_copy));
    // Neither the group nor others may read the copy, since its content is not encrypted.
    QCOMPARE(QFile::permissions(plain_copy) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // The second open finds an encrypted file, so nothing is detected or converted and nothing is
    // printed.
    capture.clear();
    tdb.open().reset();
    QVERIFY(capture.printed().isEmpty());
}

void TestDbOpen::earlier_plain_copy_is_replaced() {
    test::TempDatabase tdb;
    const QString plain_copy = tdb.db_path() + QStringLiteral(".eski_sifresiz.bak");
    QFile old(plain_copy);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Text that is no database stands under the copy's name. Afterwards the name must hold the
    // plain file just converted, known by its header, so an old copy neither blocks the conversion
    // nor survives it.
    old.write("eski kopya");
    old.close();
    write_plain_fixture(tdb);
    core::OutputCapture capture;
    tdb.open().reset();
    QFile copy(plain_copy);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll().startsWith("SQLite format 3"));
}

// The fixture names are those make_fixture knows. Each part of message_parts must occur in the
// message once its placeholders are filled in; the two rows with a wrong key also expect the
// message to name where the key came from.
void TestDbOpen::refused_file_is_left_alone_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("key_from_environment");
    // {db} and {key file} stand for this test's paths.
    QTest::addColumn<QStringList>("message_parts");
    const QString wrong_key = QStringLiteral("başka anahtar");
    const QString does_not_open = QStringLiteral("Veritabanı anahtarı bu veritabanını açmıyor: {db}\n");
    const QString damaged = QStringLiteral("Veritabanı dosyası bozuk: {db}\n");

    QTest::newRow("wrong key from the environment")
        << "wrong key" << wrong_key << true
        << QStringList{does_not_open, "Anahtarın kaynağı: SELVOR_DB_KEY ortam değişkeni."};
    QTest::newRow("wrong key from the key file")
        << "wrong key" << wrong_key << false
        << QStringList{does_not_open, "Anahtarın kaynağı: anahtar dosyası {key file}."};
    QTest::newRow("empty file") << "empty" << test::test_key << false
                                << QStringList{"Veritabanı dosyası boş (0 bayt): {db}\n"};
    QTest::newRow("encrypted file cut short")
        << "cut short" << test::test_key << false << QStringList{damaged};
    QTest::newRow("pages after the first damaged")
        << "later pages" << test::test_key << false << QStringList{damaged};
    // The header alone makes the file look plain, but it is reported as damaged and not as a
    // failed conversion.
    QTest::newRow("plain header over damaged pages")
        << "plain header" << test::test_key << false << QStringList{damaged};
}

void TestDbOpen::refused_file_is_left_alone() {
    QFETCH(QString, fixture);
    QFETCH(QString, key);
    QFETCH(bool, key_from_environment);
    QFETCH(QStringList, message_parts);
    test::TempDatabase tdb;
    make_fixture(tdb, fixture);
    const QString key_file = QDir(tdb.folder()).filePath(QStringLiteral("veritabani.key"));
    // The key file is written in every case. When the variable is set as well, the message must
    // name the variable, which shows that it goes before the file.
    write_file(key_file, key.toUtf8());
    test::ScopedVariable environment(platform::InstalledKeySource::env_variable,
                                     key_from_environment ? key : QString());
    const QByteArray before = tdb.file_bytes();

    try {
        // Built directly and not through tdb.open(), so that the key comes from
        // InstalledKeySource, with its choice between variable and file.
        DatabaseManager db(tdb.db_path(), tdb.backup_dir(),
                           std::make_shared<platform::InstalledKeySource>(key_file));
        QFAIL("the file must be refused");
    } catch (const core::AppError& e) {
        // Taken by value because replace changes the string in place.
        for (QString part : message_parts)
            QVERIFY2(e.message().contains(part.replace(QStringLiteral("{db}"), tdb.db_path())
                                              .replace(QStringLiteral("{key file}"), key_file)),
                     qPrintable(e.message()));
        // The message may say where the key came from but must not show the key itself.
        QVERIFY(!e.message().contains(key));
    }
    QCOMPARE(tdb.file_bytes(), before);
    QVERIFY(!QFile::exists(tdb.db_path() + QStringLiteral(".eski_sifresiz.bak")));
}

void TestDbOpen::failed_conversion_keeps_the_plain_file() {
    test::TempDatabase tdb;
    write_plain_fixture(tdb);
    // The last page holds rows of Notlar: the check for a plain file reads only the first page,
    // the conversion reads them all.
    const QByteArray intact = tdb.file_bytes();
    // File size divided by page size is the number of the last page, so just that page is
    // overwritten, from offset 0 and over its full length. A file of 16384 bytes with pages of
    // 4096 loses page 4.
    damage_pages(tdb.db_path(), plain_page_size(intact), int(intact.size() / plain_page_size(intact)), 0,
                 plain_page_size(intact));
    const QByteArray before = tdb.file_bytes();

    core::OutputCapture capture;
    try {
        auto db = tdb.open();
        QFAIL("a plain file that cannot be converted must not open");
    } catch (const core::AppError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Şifresiz veritabanı şifreli biçime taşınamadı: ") +
                                        tdb.db_path()),
                 qPrintable(e.message()));
    }
    QCOMPARE(capture.printed(),
             (QStringList{detected, QStringLiteral("Göç Hatası: database disk image is malformed")}));
    QCOMPARE(tdb.file_bytes(), before);
    // The database is the sole file left in the folder: no half-written encrypted file, no plain
    // copy and no log remain after the failure.
    QCOMPARE(QDir(tdb.folder()).entryList(QDir::Files), QStringList{QStringLiteral("selvor.db")});
}

void TestDbOpen::commits_go_through_a_private_log_that_closing_removes_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("new file") << "new";
    QTest::newRow("plain file converted") << "plain";
    QTest::newRow("file left readable by all") << "readable by all";
}

void TestDbOpen::commits_go_through_a_private_log_that_closing_removes() {
    QFETCH(QString, fixture);
    test::TempDatabase tdb;
    if (fixture == u"plain")
        write_plain_fixture(tdb);
    if (fixture == u"readable by all") {
        tdb.open().reset();
        // The file is encrypted already, but group and others may read it. The open has to deal
        // with that itself, as the checks on log and index below are the same for each fixture.
        QVERIFY(QFile::setPermissions(tdb.db_path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                         QFile::ReadOther));
    }
    // SQLite puts these two files beside the database in WAL mode, under its name with -wal and
    // -shm added.
    const QString log = tdb.db_path() + QStringLiteral("-wal");
    const QString index = tdb.db_path() + QStringLiteral("-shm");
    core::OutputCapture capture;
    {
        auto db = tdb.open();
        sql::Connection& conn = test::raw_conn(*db);
        QCOMPARE(conn.execute(QStringLiteral("PRAGMA journal_mode")).fetchone()->at(0).toString(),
                 QStringLiteral("wal"));
        QCOMPARE(conn.execute(QStringLiteral("PRAGMA synchronous")).fetchone()->at(0).toInt(), 2); // FULL
        // A committed write, so that log and index have content when their permissions are
        // checked. They must be checked inside the block, while the database is open.
        QVERIFY(db->set_ayar(QStringLiteral("son_yazilan"), QStringLiteral("iade")));
        QVERIFY(test::is_owner_only(log));
        QVERIFY(test::is_owner_only(index));
    }
    // When the last connection closes, SQLite moves the log into the database and deletes both
    // files. That makes the open database the only one here: a second connection still open would
    // keep them.
    QVERIFY(!QFile::exists(log));
    QVERIFY(!QFile::exists(index));
    sql::Connection reopened = tdb.open_raw();
    // With the log gone, the value can only come from the database file, so the commit did reach
    // it.
    QCOMPARE(
        reopened
            .execute(QStringLiteral("SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = 'son_yazilan'"))
            .fetchone()
            ->at(0)
            .toString(),
        QStringLiteral("iade"));
}

QTEST_GUILESS_MAIN(TestDbOpen)
#include "tst_db_open.moc"
