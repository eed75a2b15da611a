#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class KeySource;
}

// The plain export: an unencrypted SQLite copy of the encrypted database for a move to the web
// system, proved complete by the row counts of the core tables. It opens connections of its own,
// never the program's, and takes the key from the same source the program uses.
namespace tools {

// The tables whose row counts must agree between the source and the copy, in this order.
inline const QStringList VERIFY_TABLES{QStringLiteral("Ogrenciler"), QStringLiteral("Kitaplar"),
                                       QStringLiteral("Odunc_Islemleri"), QStringLiteral("SistemAyarlari")};

// Copies every table of `source_path` into a new plain file at `destination_path`, readable by
// its owner only, with the settings `admin_sifre` and `google_books_api_key` emptied in the copy
// (their rows stay; the source is only read). The copy is written under the working name beside
// the destination and takes the destination's name only once its row counts and the engine's
// integrity check are right, so a run that fails or is killed leaves nothing at the destination;
// a failure removes the working copy, and the next export to the same destination removes what a
// killed run left. Throws core::AppError (or sql::Error) with the reason.
void export_plaintext_database(const QString& source_path, const QString& destination_path,
                               platform::KeySource& keys);

// The working name of the copy while it is written: the destination's with ".partial" added.
QString partial_copy_path(const QString& destination_path);

} // namespace tools
