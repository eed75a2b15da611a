/*
 * Finds the database key or makes one. database_key tries its sources in a fixed order and
 * remembers an environment key in the object, because the variable is gone after the first read;
 * key_origin reports from that same state.
 */
#include "platform/key_source.h"

#include "core/app_error.h"
#include "platform/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace platform {

namespace {

void refuse_empty(const QString& key, const QString& where) {
    // An empty passphrase would make SQLCipher write the file unencrypted.
    if (key.isEmpty())
        throw core::AppError(QStringLiteral("Veritabanı anahtarı boş olamaz (%1).").arg(where));
}

} // namespace

InstalledKeySource::InstalledKeySource(QString key_file) : key_file_(std::move(key_file)) {}

QString InstalledKeySource::default_key_file() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Selvor_Revevariz/veritabani.key");
}

QString InstalledKeySource::database_key(const QString& db_path) {
    if (qEnvironmentVariableIsSet(env_variable)) {
        environment_key_ = qEnvironmentVariable(env_variable);
        qunsetenv(env_variable);
    }
    // Later calls end here too. A variable set to an empty value is refused rather than passed
    // over for the key file.
    if (environment_key_) {
        refuse_empty(*environment_key_, QString::fromLatin1(env_variable));
        return *environment_key_;
    }
    if (QFileInfo::exists(key_file_))
        return read_key_file();
    // A new key is made only while no database exists, since it could not open one written with
    // another key.
    if (!QFileInfo::exists(db_path))
        return create_key_file();
    throw core::AppError(
        QStringLiteral("Veritabanı anahtarı bulunamadı. %1 ortam değişkenini ayarlayın ya da "
                       "anahtar dosyasını geri yükleyin: %2")
            .arg(QString::fromLatin1(env_variable), key_file_));
}

// Before database_key has run, this names the key file even if the variable is set.
QString InstalledKeySource::key_origin() const {
    if (environment_key_)
        return QString::fromLatin1(env_variable) + QStringLiteral(" ortam değişkeni");
    return QStringLiteral("anahtar dosyası ") + key_file_;
}

QString InstalledKeySource::read_key_file() const {
    QFile file(key_file_);
    if (!file.open(QIODevice::ReadOnly))
        throw core::AppError(QStringLiteral("Anahtar dosyası okunamadı: %1").arg(key_file_));
    // Keep the secret readable by its owner only, even if someone loosened it.
    if ((file.permissions() & ~owner_only & ~(QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(owner_only);
    // Trimming removes the line break that create_key_file writes after the key.
    const QString key = QString::fromUtf8(file.readAll()).trimmed();
    refuse_empty(key, key_file_);
    return key;
}

QString InstalledKeySource::create_key_file() {
    QDir().mkpath(QFileInfo(key_file_).absolutePath());
    QByteArray random(32, Qt::Uninitialized);
    // Fills the 32 bytes as 8 words of 4 bytes; in hex they become a key of 64 characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    const QString key = QString::fromLatin1(random.toHex());

    QFile file(key_file_);
    // NewOnly makes the open fail if the file has appeared meanwhile, so an existing key is never
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner_only) ||
        file.write(key.toUtf8() + '\n') < 0 || !file.flush())
        throw core::AppError(QStringLiteral("Anahtar dosyası yazılamadı: %1").arg(key_file_));
    // Set only after the flush succeeded, so a failed write is not reported as a created file.
    created_key_file_ = QFileInfo(key_file_).absoluteFilePath();
    return key;
}

} // namespace platform
