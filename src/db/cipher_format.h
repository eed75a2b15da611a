#pragma once

#include "db/sql.h"

#include <QList>
#include <QString>

// How the program keys a connection to an encrypted file. SQLCipher 4 changed the defaults that
// SQLCipher 3 wrote with, so a school's file written on one release would not open on the next
// with the same key: every connection is keyed here and told the format explicitly.
namespace cipher_format {

enum class Format {
    // SQLCipher 3's settings (1 KB pages, PBKDF2-HMAC-SHA1 with 64,000 iterations): the format this
    // program writes, on every engine.
    version_3,
    // SQLCipher 4's own defaults (4 KB pages, SHA-512, 256,000 iterations): a file that a newer
    // tool wrote. It is opened in that format and kept in it, never rewritten.
    version_4,
};

// Applies the passphrase, then the settings of `format`; comes before any other statement on
// `conn`. SQLCipher 3 ignores the setting, which is its own format.
void apply_key(sql::Connection& conn, const QString& key, Format format = Format::version_3);

// Run right before an "ATTACH ... KEY" statement: the attached file is read and written in the
// version-3 format too. The engine keeps this default for the whole process.
void before_keyed_attach(sql::Connection& conn);

// The engine's version text ("3.4.1"), empty on a plain SQLite engine.
QString engine_version();

// The formats this engine can read, in the order a file is tried in: version 3, then version 4
// on an engine of version 4 or later.
QList<Format> readable_formats();

// The page size, in bytes, of the format `keyed` was keyed with, as the engine reports it.
qint64 page_size(sql::Connection& keyed);

// A connection of the calling thread's own to the file at `path`, keyed in `format` as the
// program keys its own, its file and log already opened by a first read.
sql::Connection keyed_connection(const QString& path, const QString& key, Format format);

struct KeyedFile {
    sql::Connection conn;
    Format format;
};

// Opens the file at `path` (a missing one is created, in the version-3 format) keyed in the first
// readable format in which the key opens its first page. When none does, throws the version-3
// attempt's error; any other error is thrown as met.
KeyedFile open_keyed(const QString& path, const QString& key);

} // namespace cipher_format
