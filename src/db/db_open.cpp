// Opening: the key, the one-time conversion of a plain file, and the connection.
#include "db/database_manager.h"

#include "core/output.h"
#include "db/cipher_format.h"
#include "db/open_failure.h"
#include "platform/key_source.h"
#include "platform/owner_only.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString plain_copy_suffix = QStringLiteral(".eski_sifresiz.bak");

// A plain file is one the engine reads without a key; any engine error means it is encrypted
// (or unreadable), and then nothing is converted.
bool readable_without_key(const QString& path) {
    sql::Connection probe = sql::Connection::open(path);
    try {
        probe.execute(QStringLiteral("SELECT count(*) FROM sqlite_master;")).fetchall();
    } catch (const sql::Error&) {
        probe.close();
        return false;
    }
    probe.close();
    return true;
}

// The write-ahead log and its index hold the same records as the database: its owner alone may
// read them, even when the database file was left readable by an earlier version.
void restrict_log_files(const QString& db_path) {
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(db_path + suffix))
            platform::restrict_to_owner(db_path + suffix);
}

void rename_or_throw(const QString& from, const QString& to) {
    if (!QFile::rename(from, to))
        throw core::AppError(QStringLiteral("Dosya taşınamadı: %1 -> %2").arg(from, to));
}

} // namespace

DatabaseManager::DatabaseManager(const QString& path, const QString& backups,
                                 std::shared_ptr<platform::KeySource> keys)
    : db_path(path), backup_dir(backups),
      keys_(keys ? std::move(keys) : std::make_shared<platform::InstalledKeySource>()) {
    open_failure::refuse_empty_file(db_path);
    db_key = _build_k();
    siber_goc_kontrolu_yap();
    try {
        open_connection();
        setup_tables();
    } catch (const sql::Error& e) {
        open_failure::throw_explained(e, db_path, db_key, keys_->key_origin());
    }
}

DatabaseManager::~DatabaseManager() = default;

QString DatabaseManager::_build_k() {
    return keys_->database_key(db_path);
}

void DatabaseManager::open_connection() {
    const bool creates_file = !QFileInfo::exists(db_path);
    cipher_format::KeyedFile keyed = cipher_format::open_keyed(db_path, db_key);
    conn = std::move(keyed.conn);
    file_format_ = keyed.format;
    if (creates_file)
        platform::restrict_to_owner(db_path);
    conn.watch_table(QStringLiteral("SistemAyarlari"));
    // Refuse to run on a plain SQLite engine: it would ignore the key and write personal data
    // unencrypted.
    if (cipher_format::engine_version().isEmpty())
        throw core::AppError(
            QStringLiteral("Şifreleme motoru (SQLCipher) bulunamadı; veritabanı şifresiz açılmayacak."));
    conn.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A commit appends its pages to the write-ahead log and syncs that one file once, where the
    // rollback journal took four syncs; FULL keeps every commit on the disk when it returns.
    conn.execute(QStringLiteral("PRAGMA journal_mode = WAL")).fetchall();
    conn.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    restrict_log_files(db_path);
    // Decrypted pages stay in memory for the session (64 MB): lists and searches then stop
    // decrypting the same pages again on every refresh. Changes nothing in the file.
    conn.execute(QStringLiteral("PRAGMA cache_size = -65536"));
}

sql::DurableUnit DatabaseManager::begin_durable_unit(sql::UnitUndo undo) {
    return sql::DurableUnit(conn, undo);
}

sql::ReadSnapshot DatabaseManager::read_together() {
    return sql::ReadSnapshot(conn);
}

report_reads::ConnectionOpener DatabaseManager::reader_opener() const {
    return [path = db_path, key = db_key, format = file_format_] {
        sql::Connection own = cipher_format::keyed_connection(path, key, format);
        // A reader never writes: a write slipped into its reads is refused, not committed.
        own.execute(QStringLiteral("PRAGMA query_only = 1")).fetchall();
        // Decrypted pages stay for its reads over whole tables, as on this connection (64 MB).
        own.execute(QStringLiteral("PRAGMA cache_size = -65536"));
        return own;
    };
}

void DatabaseManager::siber_goc_kontrolu_yap() {
    if (!QFileInfo::exists(db_path))
        return;
    if (!readable_without_key(db_path))
        return;

    core::print_line(
        QStringLiteral("Siber Güvenlik: Şifresiz veritabanı tespit edildi! Çelik kasaya taşınıyor..."));
    const QString plain_copy = db_path + plain_copy_suffix;
    if (QFileInfo::exists(plain_copy) && !QFile::remove(plain_copy))
        throw core::AppError(QStringLiteral("Eski şifresiz kopya silinemedi: %1").arg(plain_copy));
    rename_or_throw(db_path, plain_copy);
    // The plain copy holds personal data unencrypted: its owner alone may read it.
    QFile::setPermissions(plain_copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    sql::Connection conversion;
    try {
        conversion = sql::Connection::open(plain_copy);
        cipher_format::before_keyed_attach(conversion);
        conversion.execute(QStringLiteral("ATTACH DATABASE ? AS encrypted KEY ?;"), {db_path, db_key});
        platform::restrict_to_owner(db_path);
        conversion.execute(QStringLiteral("SELECT sqlcipher_export('encrypted');")).fetchall();
        conversion.execute(QStringLiteral("DETACH DATABASE encrypted;"));
        conversion.close();
    } catch (const std::exception& e) {
        try {
            conversion.close();
        } catch (const std::exception&) {
        }
        core::print_line(QStringLiteral("Göç Hatası: ") + core::error_text(e));
        if (QFileInfo::exists(db_path) && !QFile::remove(db_path))
            throw core::AppError(QStringLiteral("Yarım kalan şifreli dosya silinemedi: %1").arg(db_path));
        rename_or_throw(plain_copy, db_path);
        // No key opens a plain file: starting on it would only fail later, and less clearly.
        throw core::AppError(
            QStringLiteral("Şifresiz veritabanı şifreli biçime taşınamadı: %1\n%2\nDosya olduğu "
                           "gibi bırakıldı.")
                .arg(db_path, core::error_text(e)));
    }
    core::print_line(
        QStringLiteral("Siber Güvenlik: Veri göçü başarıyla tamamlandı. Artık verileriniz kilit altında!"));
}
