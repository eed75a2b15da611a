#include "core/output.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"

#include <QFile>
#include <QTest>

namespace {

const QString detected =
    QStringLiteral("Siber Güvenlik: Şifresiz veritabanı tespit edildi! Çelik kasaya taşınıyor...");
const QString converted =
    QStringLiteral("Siber Güvenlik: Veri göçü başarıyla tamamlandı. Artık verileriniz kilit altında!");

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

bool readable_without_key(const test::TempDatabase& tdb) {
    sql::Connection c = tdb.open_plain();
    try {
        c.execute(QStringLiteral("SELECT count(*) FROM sqlite_master")).fetchall();
        return true;
    } catch (const sql::Error&) {
        return false;
    }
}

} // namespace

class TestDbOpen : public QObject {
    Q_OBJECT

private slots:
    void new_file_is_encrypted_and_opens_only_with_its_key();
    void wrong_key_fails_and_leaves_the_file_alone();
    void plain_file_is_converted_once();
    void earlier_plain_copy_is_replaced();
    void empty_file_counts_as_plain();
};

void TestDbOpen::new_file_is_encrypted_and_opens_only_with_its_key() {
    test::TempDatabase tdb;
    core::OutputCapture capture;
    { auto db = tdb.open(); }
    QVERIFY(capture.printed().isEmpty());
    QVERIFY(!tdb.file_bytes().startsWith("SQLite format 3"));
    QVERIFY(!readable_without_key(tdb));
    sql::Connection keyed = tdb.open_raw();
    QCOMPARE(keyed.execute(QStringLiteral("SELECT count(*) FROM SistemAyarlari")).fetchone()->at(0).toInt(),
             13);
}

void TestDbOpen::wrong_key_fails_and_leaves_the_file_alone() {
    test::TempDatabase tdb;
    { auto db = tdb.open(); }
    const QByteArray before = tdb.file_bytes();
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
    const QString plain_copy = tdb.db_path() + QStringLiteral(".eski_sifresiz.bak");
    QVERIFY(QFile::exists(plain_copy));
    QCOMPARE(QFile::permissions(plain_copy) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    capture.clear();
    { auto db = tdb.open(); }
    QVERIFY(capture.printed().isEmpty());
}

void TestDbOpen::earlier_plain_copy_is_replaced() {
    test::TempDatabase tdb;
    const QString plain_copy = tdb.db_path() + QStringLiteral(".eski_sifresiz.bak");
    QFile old(plain_copy);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("eski kopya");
    old.close();
    write_plain_fixture(tdb);
    core::OutputCapture capture;
    { auto db = tdb.open(); }
    QFile copy(plain_copy);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll().startsWith("SQLite format 3"));
}

void TestDbOpen::empty_file_counts_as_plain() {
    test::TempDatabase tdb;
    QFile f(tdb.db_path());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    core::OutputCapture capture;
    { auto db = tdb.open(); }
    QCOMPARE(capture.printed(), (QStringList{detected, converted}));
    QVERIFY(!readable_without_key(tdb));
}

QTEST_GUILESS_MAIN(TestDbOpen)
#include "tst_db_open.moc"
