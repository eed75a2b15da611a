#include "tools/plain_export.h"

#include "db/sql.h"
#include "platform/key_source.h"
#include "platform/owner_only.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

namespace tools {

namespace {

using RowCounts = QList<QPair<QString, qint64>>;

// Table names come from VERIFY_TABLES only, never from outside input.
RowCounts count_rows(sql::Connection& conn) {
    RowCounts counts;
    for (const QString& table : VERIFY_TABLES) {
        const auto row = conn.execute(QStringLiteral("SELECT COUNT(*) FROM ") + table).fetchone();
        counts.append({table, row ? row->at(0).toLongLong() : 0});
    }
    return counts;
}

// {'Ogrenciler': 412, 'Kitaplar': 980, ...}
QString counts_text(const RowCounts& counts) {
    QStringList entries;
    for (const auto& [table, count] : counts)
        entries << u'\'' + table + QStringLiteral("': ") + QString::number(count);
    return u'{' + entries.join(QStringLiteral(", ")) + u'}';
}

bool something_at(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The plain copy holds every record unencrypted: it is made readable by its owner only from
// the moment it exists, and made here so that a file appearing meanwhile is never taken over.
void create_private_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, platform::owner_only))
        throw core::AppError(QStringLiteral("Destination could not be created: ") + path +
                             QStringLiteral(" (") + file.errorString() + u')');
}

void close_quietly(sql::Connection& conn) {
    try {
        if (conn.is_open())
            conn.close();
    } catch (const std::exception&) {
    }
}

} // namespace

void export_plaintext_database(const QString& source_path, const QString& destination_path,
                               platform::KeySource& keys) {
    if (!QFileInfo::exists(source_path))
        throw core::AppError(QStringLiteral("Source database not found: ") + source_path);
    if (something_at(destination_path))
        throw core::AppError(QStringLiteral("Destination file already exists: ") + destination_path);

    sql::Connection source;
    sql::Connection copy;
    try {
        source = sql::Connection::open(source_path);
        source.apply_key(keys.database_key(source_path));
        // The first read: a key that does not open the file fails here, before any copy exists.
        source.execute(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).fetchall();
        const RowCounts source_counts = count_rows(source);

        create_private_file(destination_path);
        source.execute(QStringLiteral("ATTACH DATABASE ? AS plaintext KEY ''"), {destination_path});
        source.execute(QStringLiteral("SELECT sqlcipher_export('plaintext')")).fetchall();
        source.execute(QStringLiteral("DETACH DATABASE plaintext"));

        // No key at all: the copy must read as an ordinary SQLite file.
        copy = sql::Connection::open(destination_path);
        const RowCounts verify_counts = count_rows(copy);
        if (verify_counts != source_counts)
            throw core::AppError(QStringLiteral("Row count verification failed. Source=") +
                                 counts_text(source_counts) + QStringLiteral(" Destination=") +
                                 counts_text(verify_counts));
    } catch (...) {
        close_quietly(source);
        close_quietly(copy);
        throw;
    }
    source.close();
    copy.close();
}

} // namespace tools
