#pragma once

#include "db/database_manager.h"

#include <QTemporaryDir>

#include <memory>

namespace test {

inline const QString test_key = QStringLiteral("test-anahtarı 'tırnaklı'");

// A fresh folder with its own database file, backup folder and key for one test.
class TempDatabase {
public:
    TempDatabase();

    QString folder() const { return dir_.path(); }
    QString db_path() const;
    QString backup_dir() const;

    // Opens (creating when missing) the database with the test key, or with another key.
    std::unique_ptr<DatabaseManager> open(const QString& key = test_key) const;

    // A connection to the file with no key: for writing plain fixtures or checking that the
    // file cannot be read without the key.
    sql::Connection open_plain() const;
    // A connection to the file with the key, without any schema step.
    sql::Connection open_raw(const QString& key = test_key) const;
    // A connection keyed with SQLCipher 3's settings named one by one, not through the program's
    // own keying: it reads the file only when the file is in the format the program writes.
    sql::Connection open_with_sqlcipher_3_settings(const QString& key = test_key) const;

    QByteArray file_bytes() const;

private:
    QTemporaryDir dir_;
};

} // namespace test
