#pragma once

#include "db/sql.h"

#include <QString>

// Why a database file is refused at opening, said so that the librarian knows what to do: the
// engine alone says "file is encrypted or is not a database" for a wrong key and for a damaged
// file alike.
namespace open_failure {

// An empty file is no database, not an empty one: it is refused and left as it is.
void refuse_empty_file(const QString& db_path);

// Throws the error met while opening the file and setting up its tables, explained: a key that
// does not open the file's header (the message names where the key came from, never the key),
// or a damaged file. Other errors are thrown unchanged.
[[noreturn]] void throw_explained(const sql::Error& error, const QString& db_path, const QString& key,
                                  const QString& key_origin);

} // namespace open_failure
