/*
 * Checks where the database key comes from: the environment variable, a stored key file, or a
 * newly generated one on a first run. Each test builds a key source over a path in its own
 * temporary folder, asks for the key of a database path, and then looks at the answer and at which
 * files exist. Whether the database file already exists decides if a missing key may be generated
 * or must be refused.
 */
#include "core/app_error.h"
#include "platform/key_source.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestKeySource : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test, also when a check fails and returns
    // early. The variable belongs to the whole process, so a leftover would change the next test's
    // key source.
    void init() { qunsetenv(platform::InstalledKeySource::env_variable); }
    void cleanup() { qunsetenv(platform::InstalledKeySource::env_variable); }

    void environment_wins();
    void the_environment_key_is_taken_out_once_read();
    void empty_environment_key_is_refused();
    void first_run_generates_a_private_key_file();
    void existing_database_without_key_is_refused();
    void stored_key_file_is_read();
};

void TestKeySource::environment_wins() {
    QTemporaryDir dir;
    // The apostrophe shows that the key is answered exactly as given, without quoting or escaping.
    qputenv(platform::InstalledKeySource::env_variable, "gizli'anahtar");
    platform::InstalledKeySource keys(dir.filePath(QStringLiteral("k/key")));
    QCOMPARE(keys.database_key(dir.filePath(QStringLiteral("selvor.db"))), QStringLiteral("gizli'anahtar"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("k/key"))));
}

void TestKeySource::the_environment_key_is_taken_out_once_read() {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("selvor.db"));
    qputenv(platform::InstalledKeySource::env_variable, "okul-anahtari");
    platform::InstalledKeySource keys(dir.filePath(QStringLiteral("key")));
    QCOMPARE(keys.database_key(db), QStringLiteral("okul-anahtari"));
    // No program started from now on can inherit it; the source still has it and says where it
    // came from.
    QVERIFY(!qEnvironmentVariableIsSet(platform::InstalledKeySource::env_variable));
    // The variable is gone by now, so this second answer can only come from what the object kept.
    QCOMPARE(keys.database_key(db), QStringLiteral("okul-anahtari"));
    QCOMPARE(keys.key_origin(), QStringLiteral("SELVOR_DB_KEY ortam değişkeni"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("key"))));
}

void TestKeySource::empty_environment_key_is_refused() {
    QTemporaryDir dir;
    // Set but empty is an error, not the same as unset. Otherwise this would count as a first run
    // and a key would be generated without notice.
    qputenv(platform::InstalledKeySource::env_variable, "");
    platform::InstalledKeySource keys(dir.filePath(QStringLiteral("key")));
    QVERIFY_THROWS_EXCEPTION(core::AppError, keys.database_key(dir.filePath(QStringLiteral("selvor.db"))));
}

void TestKeySource::first_run_generates_a_private_key_file() {
    QTemporaryDir dir;
    // Neither parent folder exists yet, so both have to be created along with the file.
    const QString key_file = dir.filePath(QStringLiteral("config/Selvor_Revevariz/veritabani.key"));
    platform::InstalledKeySource keys(key_file);
    const QString key = keys.database_key(dir.filePath(QStringLiteral("selvor.db")));
    QCOMPARE(key.size(), 64);
    QVERIFY(QFile::exists(key_file));
    // Qt also reports the owner's rights as the current user's, so those two bits are masked out.
    // What remains must be exactly read and write for the owner: any right for group or others
    // fails the comparison.
    QCOMPARE(QFile::permissions(key_file) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(keys.created_key_file(), QFileInfo(key_file).absoluteFilePath());
    // The next start reads the same key and creates nothing, and a second installation gets
    // another one.
    QCOMPARE(keys.database_key(dir.filePath(QStringLiteral("selvor.db"))), key);
    platform::InstalledKeySource next_start(key_file);
    QCOMPARE(next_start.database_key(dir.filePath(QStringLiteral("selvor.db"))), key);
    QVERIFY(next_start.created_key_file().isEmpty());
    // No database file was ever written here, so another key path counts as a first run again.
    platform::InstalledKeySource other(dir.filePath(QStringLiteral("other.key")));
    QVERIFY(other.database_key(dir.filePath(QStringLiteral("selvor.db"))) != key);
}

void TestKeySource::existing_database_without_key_is_refused() {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("selvor.db"));
    QFile f(db);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The bytes are no real database; the file being there is enough for the refusal.
    f.write("existing");
    f.close();
    platform::InstalledKeySource keys(dir.filePath(QStringLiteral("missing.key")));
    try {
        keys.database_key(db);
        QFAIL("a database without its key must not open");
    } catch (const core::AppError& e) {
        QVERIFY(e.message().contains(QStringLiteral("SELVOR_DB_KEY")));
    }
    // A refusal must leave no new key behind: it could not open the existing data, and the next
    // start would take it for the right one.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.key"))));
}

void TestKeySource::stored_key_file_is_read() {
    QTemporaryDir dir;
    const QString key_file = dir.filePath(QStringLiteral("key"));
    QFile f(key_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The newline at the end is not part of the key and must be dropped when reading.
    f.write("okul-anahtari\n");
    f.close();
    platform::InstalledKeySource keys(key_file);
    QCOMPARE(keys.database_key(dir.filePath(QStringLiteral("selvor.db"))), QStringLiteral("okul-anahtari"));
}

QTEST_GUILESS_MAIN(TestKeySource)
#include "tst_key_source.moc"
