#include "services/legacy_settings_import.h"

#include "core/app_error.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "platform/ini_file.h"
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

// A file that cannot be opened counts as a file without sections.
QString read_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        throw core::ValueError(QStringLiteral("'utf-8' codec can't decode the file ") + path);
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

void put_aside(const IniFile& ini, const QString& config_path) {
    const QString kept_path = free_kept_name(config_path);
    QSaveFile kept(kept_path);
    if (!kept.open(QIODevice::WriteOnly) || kept.write(kept_text(ini).toUtf8()) < 0 || !kept.commit())
        throw core::AppError(kept.errorString() + QStringLiteral(": ") + kept_path);
    QFile original(config_path);
    if (!original.remove()) {
        QFile::remove(kept_path);
        throw core::AppError(original.errorString() + QStringLiteral(": ") + config_path);
    }
}

} // namespace

void import_legacy_settings(DatabaseManager& db, const QString& config_path) {
    try {
        const IniFile ini = IniFile::parse(read_text(config_path), config_path);
        for (const auto& [key, value] : read_stores(ini))
            if (!db.set_ayar(key, value))
                throw core::AppError(QStringLiteral("Ayar kaydedilemedi: ") + key);
        put_aside(ini, config_path);
        core::print_line(QStringLiteral("Eski ayarlar başarıyla veritabanına taşındı."));
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Ayarları taşırken hata: ") + core::error_text(e));
    }
}
