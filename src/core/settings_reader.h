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

} // namespace core
