#pragma once

#include <QString>

#include <nlohmann/json.hpp>

class DatabaseManager;

// The manifest of a cloud-migration package: who prepared it, for which school, and what the
// library holds. Members keep their insertion order, which the receiving side reads.
namespace tools {

using OrderedJson = nlohmann::ordered_json;

// The form texts of the package, by name; each is trimmed where it is used.
struct MigrationForm {
    QString okul_adi;
    QString kurum_kodu;
    QString yetkili_ad_soyad;
    QString yetkili_eposta;
    QString ek_not;
};

// The program version the manifest names.
inline const QString desktop_version = QStringLiteral("1.6.0");

// The counts come from the open database; the time is the clock's now. Writes nothing.
OrderedJson build_cloud_migration_manifest(DatabaseManager& db, const MigrationForm& form);

// Two-space indentation, non-ASCII letters as themselves, no line break after the last brace.
QByteArray manifest_text(const OrderedJson& manifest);

// A file-name part of a typed text: letters and digits lower-cased, every other character one
// "_", no "_" at either end; "okul" when nothing is left. It never holds a folder separator.
QString safe_slug(const QString& value);

} // namespace tools
