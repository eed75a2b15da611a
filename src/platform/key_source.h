#pragma once

#include <QString>

#include <optional>

namespace platform {

// Supplies the secret that opens the database file, its backups and the export tool's source.
// The key is never written into the program, the database, a log line or a message.
class KeySource {
public:
    virtual ~KeySource() = default;
    // The key for the database at db_path. Throws core::AppError when no key can be had.
    virtual QString database_key(const QString& db_path) = 0;
    // Where the last key came from, for the message that says it does not open the database:
    // a place (a variable's name, a file's path), never the key itself.
    virtual QString key_origin() const { return QStringLiteral("programa verilen anahtar"); }
    // The key file this source wrote for a new database, when it did so; empty otherwise.
    virtual QString created_key_file() const { return QString(); }
};

// The key of this installation: the environment variable SELVOR_DB_KEY when set (taken out of the
// process's environment once read, and kept here, so that no program started later inherits
// it); otherwise the key file (readable by its owner only) in the per-user configuration folder. When neither
// exists and there is no database yet, a random key is generated and stored in the key file.
// A database without a findable key is refused and left untouched.
class InstalledKeySource final : public KeySource {
public:
    explicit InstalledKeySource(QString key_file = default_key_file());
    QString database_key(const QString& db_path) override;
    QString key_origin() const override;
    QString created_key_file() const override { return created_key_file_; }

    static QString default_key_file();
    static constexpr const char* env_variable = "SELVOR_DB_KEY";

private:
    QString read_key_file() const;
    QString create_key_file();

    QString key_file_;
    QString created_key_file_;
    std::optional<QString> environment_key_;
};

// A key given directly (tests, tools that received it from the user).
class FixedKeySource final : public KeySource {
public:
    explicit FixedKeySource(QString key) : key_(std::move(key)) {}
    QString database_key(const QString&) override { return key_; }

private:
    QString key_;
};

} // namespace platform
