#include "tools/plain_export.h"

#include "db/cipher_format.h"
#include "db/sql.h"
#include "platform/key_source.h"
#include "platform/owner_only.h"
#include "rules/program_settings.h"
#include "services/admin_password.h"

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

// The settings a copy leaving the machine must not carry: the administrator password's unsalted
// digest (crackable offline) and the book service's key. Their rows stay with an empty text, so
// the copy still counts as many settings as the source.
QList<sql::Params> secret_settings() {
    return {{admin_password::setting_key}, {services::program_settings::GOOGLE_BOOKS_API_KEY.key}};
}

// Empties the secret settings in the attached copy only and commits that while the copy is still
// attached: the source's own settings are never written.
void blank_secret_settings(sql::Connection& source) {
    try {
        source.cursor().executemany(
            QStringLiteral("UPDATE plaintext.SistemAyarlari SET ayar_degeri = '' WHERE ayar_adi = ?"),
            secret_settings());
        source.commit();
    } catch (const std::exception& e) {
        throw core::AppError(QStringLiteral("Secret settings could not be emptied in the plain copy: ") +
                             core::error_text(e));
    }
}

// Copies every table into the new plain file and empties the secrets there in one step.
void copy_without_secrets(sql::Connection& source, const QString& copy_path) {
    cipher_format::before_keyed_attach(source);
    source.execute(QStringLiteral("ATTACH DATABASE ? AS plaintext KEY ''"), {copy_path});
    source.execute(QStringLiteral("SELECT sqlcipher_export('plaintext')")).fetchall();
    blank_secret_settings(source);
    source.execute(QStringLiteral("DETACH DATABASE plaintext"));
}

// The engine's own check of every page and index of the copy: "ok", or what is wrong.
void check_integrity(sql::Connection& copy) {
    QStringList findings;
    for (const sql::Row& row : copy.execute(QStringLiteral("PRAGMA integrity_check")).fetchall())
        findings << row.at(0).toString();
    if (findings != QStringList{QStringLiteral("ok")})
        throw core::AppError(QStringLiteral("Integrity check of the plain copy failed: ") +
                             findings.join(QStringLiteral("; ")));
}

void remove_copy(const QString& copy_path) {
    QFile::remove(copy_path);
    QFile::remove(copy_path + QStringLiteral("-journal"));
}

// The verified copy takes the destination's name; a file that appeared there meanwhile is
// never replaced.
void move_into_place(const QString& copy_path, const QString& destination_path) {
    QFile copy(copy_path);
    if (!copy.rename(destination_path))
        throw core::AppError(QStringLiteral("Destination could not be written: ") + destination_path +
                             QStringLiteral(" (") + copy.errorString() + u')');
}

} // namespace

QString partial_copy_path(const QString& destination_path) {
    return destination_path + QStringLiteral(".partial");
}

void export_plaintext_database(const QString& source_path, const QString& destination_path,
                               platform::KeySource& keys) {
    if (!QFileInfo::exists(source_path))
        throw core::AppError(QStringLiteral("Source database not found: ") + source_path);
    if (something_at(destination_path))
        throw core::AppError(QStringLiteral("Destination file already exists: ") + destination_path);

    // What a killed earlier run left under the working name goes first.
    const QString copy_path = partial_copy_path(destination_path);
    remove_copy(copy_path);
    sql::Connection source;
    sql::Connection copy;
    try {
        // A key that does not open the file fails here, before any copy exists.
        source = cipher_format::open_keyed(source_path, keys.database_key(source_path)).conn;
        source.execute(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).fetchall();
        const RowCounts source_counts = count_rows(source);

        create_private_file(copy_path);
        copy_without_secrets(source, copy_path);

        // No key at all: the copy must read as an ordinary SQLite file.
        copy = sql::Connection::open(copy_path);
        const RowCounts verify_counts = count_rows(copy);
        if (verify_counts != source_counts)
            throw core::AppError(QStringLiteral("Row count verification failed. Source=") +
                                 counts_text(source_counts) + QStringLiteral(" Destination=") +
                                 counts_text(verify_counts));
        check_integrity(copy);
        copy.close();
        source.close();
        move_into_place(copy_path, destination_path);
    } catch (...) {
        // Closed first: a file still open cannot be removed everywhere.
        close_quietly(source);
        close_quietly(copy);
        remove_copy(copy_path);
        throw;
    }
}

} // namespace tools
