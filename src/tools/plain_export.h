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
// (their rows stay; the source is only read). Throws core::AppError (or sql::Error) with the
// reason. A failure before the secrets are emptied removes the copy; a later one (the row-count
// check) leaves it for the caller to decide about.
void export_plaintext_database(const QString& source_path, const QString& destination_path,
                               platform::KeySource& keys);

} // namespace tools
