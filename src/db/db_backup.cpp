// Backups and compaction: the copy of the database file taken on every exit and the one taken
// before every compaction. Backups are never deleted or rotated.
#include "db/database_manager.h"

#include "core/clock.h"
#include "core/output.h"
#include "core/py_text.h"
#include "platform/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

qint64 file_size(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw core::AppError(QStringLiteral("Dosya bulunamadı: ") + path);
    return info.size();
}

// Copies the database file into the backup folder (created with its parents when missing) as
// <name_prefix><base name>_<time stamp>.backup, readable by its owner only; a file of that name is
// replaced. Answers the path.
QString copy_into_backup_folder(const QString& db_path, const QString& backup_dir,
                                const QString& name_prefix) {
    if (!QFileInfo::exists(backup_dir) && !QDir().mkpath(backup_dir))
        throw core::AppError(QStringLiteral("Yedek klasörü oluşturulamadı: ") + backup_dir);
    const QString stamp = core::format_time(core::clock().now_precise(), QStringLiteral("%Y-%m-%d_%H-%M-%S"));
    const QString name =
        name_prefix + QFileInfo(db_path).fileName() + u'_' + stamp + QStringLiteral(".backup");
    const QString target = QDir(backup_dir).filePath(name);

    if (QFileInfo(target).isFile() && !QFile::remove(target))
        throw core::AppError(QStringLiteral("Eski yedek değiştirilemedi: ") + target);
    QFile source(db_path);
    if (!source.copy(target))
        throw core::AppError(source.errorString() + QStringLiteral(": ") + target);
    // A backup holds the same records as the database: its owner alone may read it, even when the
    // database itself was left readable by an earlier version.
    platform::restrict_to_owner(target);
    return target;
}

[[noreturn]] void log_not_written(const sql::Error& e) {
    throw core::AppError(
        QStringLiteral("Veritabanının son değişiklikleri dosyaya yazılamadı (başka bir program "
                       "veritabanını kullanıyor olabilir); eksik bir kopya alınmadı.\n") +
            e.message(),
        e.message());
}

// Writes the log into the file through `conn`; throws core::AppError when some change would stay
// behind.
void write_log_through(sql::Connection& conn) {
    try {
        conn.checkpoint();
    } catch (const sql::Error& e) {
        log_not_written(e);
    }
}

void write_log_into_file(const QString& db_path, const QString& key, cipher_format::Format format) {
    try {
        sql::Connection writer = cipher_format::keyed_connection(db_path, key, format);
        writer.checkpoint();
        writer.close();
    } catch (const sql::Error& e) {
        log_not_written(e);
    }
}

} // namespace

void DatabaseManager::_write_log_into_file() {
    if (conn.is_open() && !conn.in_transaction()) {
        write_log_through(conn);
        return;
    }
    // A transaction left open keeps the connection from writing the log itself; a connection
    // of its own writes what was committed.
    write_log_into_file(db_path, db_key, file_format_);
}

bool DatabaseManager::close_and_backup() {
    // The backup is the file alone: whatever was committed goes into it before the connection
    // closes (the log cannot be reached afterwards should another program hold it open).
    std::optional<QString> log_failure;
    try {
        _write_log_into_file();
    } catch (const std::exception& e) {
        log_failure = core::error_text(e);
    }
    try {
        conn.close();
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
    try {
        if (log_failure)
            throw core::AppError(*log_failure);
        copy_into_backup_folder(db_path, backup_dir, QString());
        return true;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Yedekleme hatası: ") + core::error_text(e));
        return false;
    }
}

std::pair<bool, QString> DatabaseManager::vacuum_database(const core::WorkRunner& run) {
    // The compaction runs on a connection of its own, which the runner may take to a thread of
    // its own; this connection stays idle meanwhile. A transaction open here keeps the compaction
    // from running at all: the engine refuses it on this connection, after the safety copy.
    const bool compaction_refused = conn.in_transaction();
    try {
        qint64 ilk_boyut = 0;
        qint64 son_boyut = 0;
        run([&, path = db_path, backups = backup_dir, key = db_key, format = file_format_] {
            sql::Connection own = cipher_format::keyed_connection(path, key, format);
            write_log_through(own);
            copy_into_backup_folder(path, backups, QStringLiteral("VACUUM_"));
            ilk_boyut = file_size(path);
            if (compaction_refused)
                return;
            own.execute(QStringLiteral("VACUUM"));
            own.commit();
            // The compacted pages reach the file, and it shrinks, only once the log is written
            // into it.
            write_log_through(own);
            own.close();
            son_boyut = file_size(path);
        });
        if (compaction_refused)
            conn.execute(QStringLiteral("VACUUM"));
        return {true, _vacuum_report(ilk_boyut, son_boyut)};
    } catch (const std::exception& e) {
        // An error of the rollback itself leaves the operation.
        conn.rollback();
        return {false, QStringLiteral("Bakım sırasında hata oluştu: ") + core::error_text(e)};
    }
}

QString DatabaseManager::_vacuum_report(qint64 ilk_boyut, qint64 son_boyut) {
    const double fark_kb = double(ilk_boyut - son_boyut) / 1024.0;
    return QStringLiteral("Bakım tamamlandı! Veritabanı başarıyla sıkıştırıldı.\n") +
           QStringLiteral("Kazanılan Alan: ") + core::py_format_fixed(fark_kb, 2) + QStringLiteral(" KB\n") +
           QStringLiteral("Güvenlik yedeği alındı.");
}
