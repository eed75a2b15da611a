// A school's file must open on whichever SQLCipher release the program is built with: files that
// SQLCipher 3 wrote, and files a newer engine wrote with its own defaults, each kept in its format.
#include "db/cipher_format.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QFile>
#include <QTest>

namespace {

// Written by SQLCipher 3.4 with the tests' key (make_school.sh beside it).
const QString fixture_school = QStringLiteral(SQLCIPHER3_FIXTURES "/school.db");

// SQLCipher keeps each file's salt in its first 16 bytes: a file written again in another
// format, or under another key, gets a new one.
QByteArray salt_of(const test::TempDatabase& tdb) {
    return tdb.file_bytes().left(16);
}

void copy_fixture(const test::TempDatabase& tdb) {
    QVERIFY(QFile::copy(fixture_school, tdb.db_path()));
    QVERIFY(QFile::setPermissions(tdb.db_path(), QFile::ReadOwner | QFile::WriteOwner));
}

bool engine_reads_version_4() {
    return cipher_format::readable_formats().contains(cipher_format::Format::version_4);
}

QString scalar(sql::Connection& conn, const QString& statement) {
    const auto row = conn.execute(statement).fetchone();
    return row ? row->at(0).toString() : QString();
}

QString setting(sql::Connection& conn, const QString& key) {
    return conn.execute(QStringLiteral("SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = ?"), {key})
        .fetchone()
        ->at(0)
        .toString();
}

bool readable(sql::Connection conn) {
    try {
        conn.execute(QStringLiteral("SELECT count(*) FROM sqlite_master")).fetchall();
        return true;
    } catch (const sql::Error&) {
        return false;
    }
}

} // namespace

class TestDbCipherFormat : public QObject {
    Q_OBJECT

private slots:
    void school_written_by_sqlcipher_3_opens_and_keeps_its_format();
    void wrong_key_is_still_told_as_a_wrong_key();
    void file_in_the_engines_own_format_opens_and_keeps_it();
};

void TestDbCipherFormat::school_written_by_sqlcipher_3_opens_and_keeps_its_format() {
    test::TempDatabase tdb;
    copy_fixture(tdb);
    const QByteArray salt = salt_of(tdb);
    {
        auto db = tdb.open();
        QCOMPARE(db->get_ayar(QStringLiteral("odunc_gun_sayisi")).toString(), QStringLiteral("21"));
        const sql::Rows loans = db->get_active_loans_by_student(1);
        QCOMPARE(loans.size(), 1);
        QCOMPARE(loans[0][u"kitap_adi"].toString(), QStringLiteral("Çalıkuşu"));
        QVERIFY(db->set_ayar(QStringLiteral("son_acilis"), QStringLiteral("motor yükseltmesinden sonra")));
    }
    QCOMPARE(salt_of(tdb), salt);
    sql::Connection back = tdb.open_with_sqlcipher_3_settings();
    QCOMPARE(scalar(back, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(setting(back, QStringLiteral("son_acilis")), QStringLiteral("motor yükseltmesinden sonra"));
    QCOMPARE(scalar(back, QStringLiteral("SELECT ad || ' ' || soyad FROM Ogrenciler WHERE okul_no = '1453'")),
             QStringLiteral("AYŞE YILMAZ"));
}

void TestDbCipherFormat::wrong_key_is_still_told_as_a_wrong_key() {
    test::TempDatabase tdb;
    copy_fixture(tdb);
    const QByteArray before = tdb.file_bytes();
    try {
        auto db = tdb.open(QStringLiteral("başka anahtar"));
        QFAIL("a wrong key must not open the school");
    } catch (const core::AppError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Veritabanı anahtarı bu veritabanını açmıyor: ") +
                                        tdb.db_path()),
                 qPrintable(e.message()));
        // Only an engine that cannot read SQLCipher 4's own format says the file may come from one.
        QCOMPARE(
            e.message().contains(QStringLiteral("SQLCipher 4 ya da daha yeni bir sürümün kendi ayarlarıyla "
                                                "yazılmış da olabilir: bu bilgisayardaki SQLCipher ") +
                                 cipher_format::engine_version() + QStringLiteral(" onu açamaz.")),
            !engine_reads_version_4());
    }
    QCOMPARE(tdb.file_bytes(), before);
}

void TestDbCipherFormat::file_in_the_engines_own_format_opens_and_keeps_it() {
    if (!engine_reads_version_4())
        QSKIP("SQLCipher 3 writes its own format by default: there is no other format to fall back to");
    test::TempDatabase tdb;
    {
        // The engine's own defaults: nothing in this test program changes them (no keyed ATTACH).
        sql::Connection newer_tool = sql::Connection::open(tdb.db_path());
        newer_tool.apply_key(test::test_key);
        newer_tool.execute(
            QStringLiteral("CREATE TABLE SistemAyarlari (ayar_adi TEXT PRIMARY KEY, ayar_degeri TEXT)"));
        newer_tool.execute(QStringLiteral("INSERT INTO SistemAyarlari VALUES ('odunc_gun_sayisi', '21')"));
        newer_tool.commit();
        newer_tool.close();
    }
    QVERIFY2(!readable(tdb.open_with_sqlcipher_3_settings()),
             "the engine's defaults are SQLCipher 3's format");
    const QByteArray salt = salt_of(tdb);
    {
        auto db = tdb.open();
        QCOMPARE(db->get_ayar(QStringLiteral("odunc_gun_sayisi")).toString(), QStringLiteral("21"));
        QVERIFY(db->set_ayar(QStringLiteral("son_acilis"), QStringLiteral("yeni motorun biçiminde")));
        // Left uncommitted, so the exit backup writes the log through a connection of its own.
        test::raw_conn(*db).execute(QStringLiteral("INSERT INTO SistemAyarlari VALUES ('yarim', '1')"));
        QVERIFY(db->close_and_backup());
    }
    QCOMPARE(salt_of(tdb), salt);
    QVERIFY(!readable(tdb.open_with_sqlcipher_3_settings()));
    sql::Connection back = sql::Connection::open(tdb.db_path());
    back.apply_key(test::test_key);
    QCOMPARE(scalar(back, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(setting(back, QStringLiteral("son_acilis")), QStringLiteral("yeni motorun biçiminde"));
}

QTEST_GUILESS_MAIN(TestDbCipherFormat)
#include "tst_db_cipher_format.moc"
