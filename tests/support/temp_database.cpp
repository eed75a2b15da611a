/*
 * Keeps one temporary folder and opens the database file in it in four ways: through the manager
 * with a fixed key, with no key, with the program's own keying, and with cipher settings spelled
 * out. All of them go to the same path, so what one connection commits another can check.
 */
#include "support/temp_database.h"

#include "db/cipher_format.h"
#include "platform/key_source.h"

#include <QDir>
#include <QFile>

namespace test {

TempDatabase::TempDatabase() {
    Q_ASSERT(dir_.isValid());
}

QString TempDatabase::db_path() const {
    return QDir(dir_.path()).filePath(QStringLiteral("selvor.db"));
}

QString TempDatabase::backup_dir() const {
    return QDir(dir_.path()).filePath(QStringLiteral("yedekler"));
}

std::unique_ptr<DatabaseManager> TempDatabase::open(const QString& key) const {
    return std::make_unique<DatabaseManager>(db_path(), backup_dir(),
                                             std::make_shared<platform::FixedKeySource>(key));
}

sql::Connection TempDatabase::open_plain() const {
    return sql::Connection::open(db_path());
}

sql::Connection TempDatabase::open_raw(const QString& key) const {
    sql::Connection conn = sql::Connection::open(db_path());
    cipher_format::apply_key(conn, key);
    return conn;
}

sql::Connection TempDatabase::open_with_sqlcipher_3_settings(const QString& key) const {
    sql::Connection conn = sql::Connection::open(db_path());
    // The key comes first and the settings follow before anything is read: SQLCipher derives the
    // key at the first access to the pages, and a later setting would miss it.
    conn.apply_key(key);
    // SQLCipher 3 knows neither algorithm setting and ignores it: they are its own.
    for (const char* setting :
         {"cipher_page_size = 1024", "kdf_iter = 64000", "cipher_hmac_algorithm = HMAC_SHA1",
          "cipher_kdf_algorithm = PBKDF2_HMAC_SHA1"})
        conn.execute(QStringLiteral("PRAGMA ") + QLatin1StringView(setting)).fetchall();
    return conn;
}

QByteArray TempDatabase::file_bytes() const {
    QFile f(db_path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace test
