#pragma once

#include "core/py_text.h"
#include "core/settings_reader.h"

#include <QMap>
#include <QStringList>

namespace test {

// Settings held in memory that store a missing key's default the way the database does, and
// remember which keys were read.
class MemorySettings : public core::SettingsReader {
public:
    QMap<QString, QVariant> values;
    QStringList reads;

    QVariant get_ayar(const QString& ayar_adi, const QVariant& varsayilan = QVariant()) override {
        reads << ayar_adi;
        if (values.contains(ayar_adi))
            return values.value(ayar_adi);
        if (!core::is_none(varsayilan))
            values.insert(ayar_adi, varsayilan);
        return varsayilan;
    }
};

} // namespace test
