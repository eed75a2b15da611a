#include "db/open_failure.h"

#include "db/cipher_format.h"

#include <QFile>

#include <sqlite3.h>

namespace open_failure {

namespace {

int primary_code(const sql::Error& error) {
    return error.extended_code() & 0xff;
}

// The page size the engine writes a file of `format` in, keyed as that file would be.
qint64 page_size_of(const QString& db_path, const QString& key, cipher_format::Format format) {
    sql::Connection probe = sql::Connection::open(db_path);
    cipher_format::apply_key(probe, key, format);
    const qint64 size = cipher_format::page_size(probe);
    probe.close();
    return size;
}

// Whether the file is made of whole pages of some format this engine reads.
bool whole_pages_of_a_readable_format(const QString& db_path, const QString& key, qint64 size) {
    for (const cipher_format::Format format : cipher_format::readable_formats()) {
        const qint64 page = page_size_of(db_path, key, format);
        if (page > 0 && size >= page && size % page == 0)
            return true;
    }
    return false;
}

// Whether no key could open the file: it is not made of whole pages, or it starts with the
// header of an unencrypted file.
bool cannot_be_encrypted(const QString& db_path, const QString& key) {
    QFile file(db_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !whole_pages_of_a_readable_format(db_path, key, file.size()) ||
           file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Whether the key decrypts the file's header (the first page) in some readable format; a damaged
// later page does not matter here.
bool key_opens_header(const QString& db_path, const QString& key) {
    try {
        cipher_format::open_keyed(db_path, key).conn.close();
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

// SQLCipher 3 cannot read what SQLCipher 4 writes by default: such a file fails as a wrong key
// would, and only a newer engine can tell the two apart.
QString newer_engine_line() {
    if (cipher_format::readable_formats().contains(cipher_format::Format::version_4))
        return {};
    return QStringLiteral("\nDosya, SQLCipher 4 ya da daha yeni bir sürümün kendi ayarlarıyla yazılmış da "
                          "olabilir: bu bilgisayardaki SQLCipher %1 onu açamaz.")
        .arg(cipher_format::engine_version());
}

[[noreturn]] void throw_wrong_key(const sql::Error& error, const QString& db_path,
                                  const QString& key_origin) {
    throw sql::Error(
        error.kind(),
        QStringLiteral("Veritabanı anahtarı bu veritabanını açmıyor: %1\nAnahtarın kaynağı: %2.\n"
                       "Bu veritabanının anahtarını verin; anahtar doğruysa dosya bozuk olabilir. "
                       "Dosya olduğu gibi bırakıldı.")
                .arg(db_path, key_origin) +
            newer_engine_line() + engine_line(error),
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
    if (code == SQLITE_NOTADB && !cannot_be_encrypted(db_path, key) && !key_opens_header(db_path, key))
        throw_wrong_key(error, db_path, key_origin);
    throw_damaged(error, db_path);
}

} // namespace open_failure
