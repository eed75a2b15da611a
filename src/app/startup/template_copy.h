#pragma once

#include <QString>

// Prepares the database file on first run. True: go on (something already stands at db_path,
// the packaged template was copied there, or there is no template and the database layer will
// create an empty database). False: the copy failed; nothing is left at db_path.
// The template is `selvor.db` in the resources folder, else beside the executable. It is copied
// to a temporary file in the data folder, made readable by its owner only and renamed into place,
// so a failed copy never leaves a partial database behind. An existing database is never
// replaced.
bool handle_db_template_copy(const QString& db_path);
