#include "services/legacy_settings_import.h"

#include "core/app_error.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "platform/ini_file.h"
#include "platform/owner_only.h"
#include "services/admin_password.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using Store = std::pair<QString, QString>;

struct KeyDefault {
    QString key;
    QString missing_value;
};

// The settings file as it stands, to parse and to put back when its values cannot be stored.
struct SettingsFile {
    QString path;
    QByteArray bytes;
    QFileDevice::Permissions permissions;
};

// Throws when the file cannot be opened or read to its end: nothing of it may be taken then.
SettingsFile read_whole_file(const QString& path) {
    QFile file(path);
    SettingsFile whole{path, {}, {}};
    if (file.open(QIODevice::ReadOnly)) {
        whole.bytes = file.readAll();
        whole.permissions = file.permissions();
    }
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw core::AppError(QStringLiteral("Ayar dosyası okunamadı: %1 (%2)").arg(path, file.errorString()));
    return whole;
}

QString decoded(const SettingsFile& file) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(file.bytes);
    if (decoder.hasError())
        throw core::ValueError(QStringLiteral("'utf-8' codec can't decode the file ") + file.path);
    return text;
}

void add_section(const IniFile& ini, const QString& section, const QList<KeyDefault>& keys,
                 QList<Store>& stores) {
    if (!ini.has_section(section))
        return;
    for (const KeyDefault& k : keys)
        stores << Store{k.key, ini.get(section, k.key).value_or(k.missing_value)};
}

// Every store the file asks for, in order; throws when any part of it cannot be read.
QList<Store> read_stores(const IniFile& ini) {
    QList<Store> stores;
    add_section(ini, QStringLiteral("Ayarlar"),
                {{QStringLiteral("odunc_gun_sayisi"), QStringLiteral("15")},
                 {QStringLiteral("yedekleme_klasoru"), QStringLiteral("yedekler")},
                 {QStringLiteral("google_books_api_key"), QString()},
                 {QStringLiteral("demirbas_on_eki"), QStringLiteral("SLV")}},
                stores);
    if (ini.has_section(QStringLiteral("Guvenlik"))) {
        const QString password =
            ini.get(QStringLiteral("Guvenlik"), admin_password::setting_key).value_or(QString());
        if (!password.isEmpty())
            stores << Store{admin_password::setting_key, admin_password::digest(password)};
    }
    add_section(ini, QStringLiteral("Oyunlastirma"),
                {{QStringLiteral("gecmis_senkronize"), QStringLiteral("False")}}, stores);
    return stores;
}

// `ayarlar_eski.bak` beside the file, or the first of `ayarlar_eski_2.bak`, `_3`, … not taken.
QString free_kept_name(const QString& config_path) {
    QString stem = config_path;
    if (stem.endsWith(QStringLiteral(".ini")))
        stem.chop(4);
    QString candidate = stem + QStringLiteral("_eski.bak");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + QStringLiteral("_eski_") + QString::number(n) + QStringLiteral(".bak");
    return candidate;
}

// The file's lines without any password entry (the settings table now holds its digest).
QString kept_text(const IniFile& ini) {
    QStringList lines = ini.lines();
    QList<int> dropped = ini.entry_lines(admin_password::setting_key);
    std::sort(dropped.begin(), dropped.end(), std::greater<>());
    for (int index : dropped)
        lines.removeAt(index);
    return lines.join(QString());
}

// Writes the kept copy (its owner alone may read it: it holds the book service's key), then
// removes the original; answers the kept copy's path. Throws, leaving only the original, when
// either step fails.
QString put_aside(const IniFile& ini, const QString& config_path) {
    const QString kept_path = free_kept_name(config_path);
    QSaveFile kept(kept_path);
    if (!kept.open(QIODevice::WriteOnly) || !kept.setPermissions(platform::owner_only) ||
        kept.write(kept_text(ini).toUtf8()) < 0 || !kept.commit())
        throw core::AppError(kept.errorString() + QStringLiteral(": ") + kept_path);
    QFile original(config_path);
    if (!original.remove()) {
        QFile::remove(kept_path);
        throw core::AppError(original.errorString() + QStringLiteral(": ") + config_path);
    }
    return kept_path;
}

// Writes the original back in its place and drops the kept copy, so the next start tries again;
// false (the kept copy stays) when the original cannot be written.
bool put_back(const SettingsFile& original, const QString& kept_path) {
    QSaveFile file(original.path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(original.permissions) ||
        file.write(original.bytes) < 0 || !file.commit())
        return false;
    QFile::remove(kept_path);
    return true;
}

void store_or_put_back(DatabaseManager& db, const QList<Store>& stores, const SettingsFile& original,
                       const QString& kept_path) {
    for (const auto& [key, value] : stores) {
        if (db.set_ayar(key, value))
            continue;
        QString why = QStringLiteral("Ayar kaydedilemedi: ") + key;
        if (!put_back(original, kept_path))
            why += QStringLiteral(" (ayar dosyası geri yazılamadı; kopyası: ") + kept_path + u')';
        throw core::AppError(why);
    }
}

} // namespace

void import_legacy_settings(DatabaseManager& db, const QString& config_path) {
    try {
        const SettingsFile original = read_whole_file(config_path);
        const IniFile ini = IniFile::parse(decoded(original), config_path);
        const QList<Store> stores = read_stores(ini);
        // Aside first: a file that cannot be moved is never imported, so it cannot bring its
        // values back over later ones at every start.
        const QString kept_path = put_aside(ini, config_path);
        store_or_put_back(db, stores, original, kept_path);
        core::print_line(QStringLiteral("Eski ayarlar başarıyla veritabanına taşındı."));
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Ayarları taşırken hata: ") + core::error_text(e));
    }
}
