#pragma once

#include <QString>
#include <QVariant>

namespace core {

// What rule code needs of the settings store: read a key, storing the given default when the
// key is missing. The database layer implements it; rules depend only on this.
class SettingsReader {
public:
    virtual ~SettingsReader() = default;
    virtual QVariant get_ayar(const QString& ayar_adi, const QVariant& varsayilan = QVariant()) = 0;
};

// One setting: its key and the default stored when the key is missing, written once for every
// reader of that setting.
struct Setting {
    QString key;
    QVariant default_value;

    // The stored value as it is, or the default (stored now) when the key is missing.
    QVariant read(SettingsReader& db) const { return db.get_ayar(key, default_value); }
};

} // namespace core
