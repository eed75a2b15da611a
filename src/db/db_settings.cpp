// Settings store: one text value per key in SistemAyarlari.
#include "db/database_manager.h"

#include "core/output.h"
#include "core/py_text.h"

// Keeps settings as text in the database and serves repeated reads from memory. read_ayar drops
// its whole cache when the table's change counter has moved, and also remembers that a key is
// missing; a stored NULL counts as present. get_ayar adds a default on top and stores it for a
// missing key, while set_ayar reports failure as false instead of throwing.
std::optional<QVariant> DatabaseManager::read_ayar(const QString& ayar_adi) {
    // The rules read a dozen settings per desk action; a stored value is read once and kept until
    // anything may have changed the table (see sql::Connection::watch_table).
    const quint64 changes = conn.watched_table_changes();
    if (changes != settings_read_at_) {
        settings_read_.clear();
        settings_read_at_ = changes;
    }
    if (const auto known = settings_read_.constFind(ayar_adi); known != settings_read_.cend())
        return *known;
    const auto row =
        conn.execute(QStringLiteral("SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = ?"), {ayar_adi})
            .fetchone();
    const std::optional<QVariant> stored = row ? std::optional<QVariant>(row->at(0)) : std::nullopt;
    settings_read_.insert(ayar_adi, stored);
    return stored;
}

QVariant DatabaseManager::get_ayar(const QString& ayar_adi, const QVariant& varsayilan) {
    try {
        if (const auto stored = read_ayar(ayar_adi))
            return *stored;
    } catch (const std::exception& e) {
        // A failed read returns the default without storing it, so a passing error cannot
        // overwrite a stored value.
        core::log_error(QStringLiteral("Ayar okuma hatası: ") + core::error_text(e));
        return varsayilan;
    }
    // The default is stored as text: a missing key with default 2 returns the number now and "2"
    // on later reads.
    if (!core::is_none(varsayilan))
        set_ayar(ayar_adi, varsayilan);
    return varsayilan;
}

// Neither commits nor catches; the caller owns the transaction.
void DatabaseManager::_write_ayar(const QString& ayar_adi, const QVariant& ayar_degeri) {
    conn.execute(
        QStringLiteral("INSERT OR REPLACE INTO SistemAyarlari (ayar_adi, ayar_degeri) VALUES (?, ?)"),
        {ayar_adi, core::py_str(ayar_degeri)});
}

bool DatabaseManager::set_ayar(const QString& ayar_adi, const QVariant& ayar_degeri) {
    try {
        sql::WriteGuard guard(conn);
        _write_ayar(ayar_adi, ayar_degeri);
        guard.commit();
        return true;
    } catch (const std::exception& e) {
        core::log_error(QStringLiteral("Ayar kaydetme hatası: ") + core::error_text(e));
        return false;
    }
}
