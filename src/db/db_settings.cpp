// Settings store: one text value per key in SistemAyarlari.
#include "db/database_manager.h"

#include "core/output.h"
#include "core/py_text.h"

std::optional<QVariant> DatabaseManager::read_ayar(const QString& ayar_adi) {
    const auto row =
        conn.execute(QStringLiteral("SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = ?"), {ayar_adi})
            .fetchone();
    if (!row)
        return std::nullopt;
    return row->at(0);
}

QVariant DatabaseManager::get_ayar(const QString& ayar_adi, const QVariant& varsayilan) {
    try {
        if (const auto stored = read_ayar(ayar_adi))
            return *stored;
    } catch (const std::exception& e) {
        core::log_error(QStringLiteral("Ayar okuma hatası: ") + core::error_text(e));
        return varsayilan;
    }
    if (!core::is_none(varsayilan))
        set_ayar(ayar_adi, varsayilan);
    return varsayilan;
}

bool DatabaseManager::set_ayar(const QString& ayar_adi, const QVariant& ayar_degeri) {
    try {
        sql::WriteGuard guard(conn);
        conn.execute(
            QStringLiteral("INSERT OR REPLACE INTO SistemAyarlari (ayar_adi, ayar_degeri) VALUES (?, ?)"),
            {ayar_adi, core::py_str(ayar_degeri)});
        guard.commit();
        return true;
    } catch (const std::exception& e) {
        core::log_error(QStringLiteral("Ayar kaydetme hatası: ") + core::error_text(e));
        return false;
    }
}
