#include "db/open_failure.h"

#include <QFile>

#include <sqlite3.h>

namespace open_failure {

namespace {

// SQLCipher writes whole pages of this size or a multiple of it.
constexpr qint64 encrypted_page_size = 1024;

int primary_code(const sql::Error& error) {
    return error.extended_code() & 0xff;
}

// Whether no key could open the file: it is not made of whole pages, or it starts with the
// header of an unencrypted file.
bool cannot_be_encrypted(const QString& db_path) {
    QFile file(db_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    return size < encrypted_page_size || size % encrypted_page_size != 0 ||
           file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Whether the key decrypts the file's header (the first page); a damaged later page does not
// matter here.
bool key_opens_header(const QString& db_path, const QString& key) {
    try {
        sql::Connection probe = sql::Connection::open(db_path);
        probe.apply_key(key);
        probe.execute(QStringLiteral("PRAGMA user_version")).fetchall();
        probe.close();
        return true;
    } catch (const sql::Error& e) {
        return primary_code(e) != SQLITE_NOTADB;
    }
}

QString engine_line(const sql::Error& error) {
    return QStringLiteral("\nVeritabanı motorunun iletisi: ") + error.message();
}

[[noreturn]] void throw_damaged(const sql::Error& error, const QString& db_path) {
    throw sql::Error(
        error.kind(),
        QStringLiteral("Veritabanı dosyası bozuk: %1\nDosya olduğu gibi bırakıldı; son yedeği bu "
                       "dosyanın yerine koyun.")
                .arg(db_path) +
            engine_line(error),
        error.extended_code());
}

[[noreturn]] void throw_wrong_key(const sql::Error& error, const QString& db_path,
                                  const QString& key_origin) {
    throw sql::Error(
        error.kind(),
        QStringLiteral("Veritabanı anahtarı bu veritabanını açmıyor: %1\nAnahtarın kaynağı: %2.\n"
                       "Bu veritabanının anahtarını verin; anahtar doğruysa dosya bozuk olabilir. "
                       "Dosya olduğu gibi bırakıldı.")
                .arg(db_path, key_origin) +
            engine_line(error),
        error.extended_code());
}

} // namespace

void refuse_empty_file(const QString& db_path) {
    QFile file(db_path);
    if (!file.exists() || file.size() != 0)
        return;
    throw core::AppError(
        QStringLiteral(
            "Veritabanı dosyası boş (0 bayt): %1\nBoş dosya bozuk sayılır ve olduğu "
            "gibi bırakıldı; son yedeği bu dosyanın yerine koyun (hiç veri girilmediyse boş dosyayı "
            "silebilirsiniz).")
            .arg(db_path));
}

void throw_explained(const sql::Error& error, const QString& db_path, const QString& key,
                     const QString& key_origin) {
    const int code = primary_code(error);
    if (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)
        throw error;
    if (code == SQLITE_NOTADB && !cannot_be_encrypted(db_path) && !key_opens_header(db_path, key))
        throw_wrong_key(error, db_path, key_origin);
    throw_damaged(error, db_path);
}

} // namespace open_failure
