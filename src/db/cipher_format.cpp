/*
 * Keys SQLCipher connections and finds out which format a file was written in. open_keyed tries
 * the readable formats in turn, and the format it returns is the one to pass to keyed_connection
 * for further connections to that file. On each connection the key comes first, then the
 * compatibility setting, then the first read, because SQLCipher derives the key only when a page
 * is read.
 */
#include "db/cipher_format.h"

#include <sqlite3.h>

#include <optional>

namespace cipher_format {

namespace {

int compatibility_of(Format format) {
    return format == Format::version_3 ? 3 : 4;
}

int major_version(const QString& version_text) {
    // "4.5.6" gives 4; an empty version text gives 0, so a plain SQLite engine counts as below 4.
    return version_text.section(u'.', 0, 0).toInt();
}

// The first page holds the file's header: reading it tells whether key and format fit.
void read_first_page(sql::Connection& conn) {
    // A wrong key raises no error when it is applied; it shows only here.
    conn.execute(QStringLiteral("PRAGMA user_version")).fetchall();
}

bool is_not_a_database(const sql::Error& error) {
    // The low byte of an extended code is its primary code, as 517 (SQLITE_BUSY_SNAPSHOT) holds 5
    // (SQLITE_BUSY).
    return (error.extended_code() & 0xff) == SQLITE_NOTADB;
}

} // namespace

void apply_key(sql::Connection& conn, const QString& key, Format format) {
    conn.apply_key(key);
    conn.execute(QStringLiteral("PRAGMA cipher_compatibility = %1").arg(compatibility_of(format))).fetchall();
}

sql::Connection keyed_connection(const QString& path, const QString& key, Format format) {
    sql::Connection own = sql::Connection::open(path);
    apply_key(own, key, format);
    // A first read opens the file and its log: before it a checkpoint finds no log to write.
    own.execute(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).fetchall();
    return own;
}

void before_keyed_attach(sql::Connection& conn) {
    conn.execute(QStringLiteral("PRAGMA cipher_default_compatibility = %1")
                     .arg(compatibility_of(Format::version_3)))
        .fetchall();
}

QString engine_version() {
    sql::Connection engine = sql::Connection::open(QStringLiteral(":memory:"));
    const auto row = engine.execute(QStringLiteral("PRAGMA cipher_version")).fetchone();
    return row ? row->at(0).toString() : QString();
}

QList<Format> readable_formats() {
    if (major_version(engine_version()) >= 4)
        return {Format::version_3, Format::version_4};
    return {Format::version_3};
}

qint64 page_size(sql::Connection& keyed) {
    const auto row = keyed.execute(QStringLiteral("PRAGMA cipher_page_size")).fetchone();
    return row ? row->at(0).toLongLong() : 0;
}

KeyedFile open_keyed(const QString& path, const QString& key) {
    std::optional<sql::Error> refused;
    for (const Format format : readable_formats()) {
        // Each format gets a new connection, so nothing of a failed attempt carries over.
        sql::Connection conn = sql::Connection::open(path);
        apply_key(conn, key, format);
        try {
            read_first_page(conn);
            return {std::move(conn), format};
        } catch (const sql::Error& e) {
            conn.close();
            // Another format could not cure a locked or unreadable file, so such errors end the
            // search.
            if (!is_not_a_database(e))
                throw;
            if (!refused)
                refused = e;
        }
    }
    // Always set here: the list is never empty, and each pass returns, throws or leaves an error
    // in it.
    throw *refused;
}

} // namespace cipher_format
