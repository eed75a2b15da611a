#include "platform/data_folders.h"

#include "core/app_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <filesystem>

namespace platform {

namespace {

const QString data_folder_name = QStringLiteral("Selvor_Revevariz");
const QString home_fallback_name = QStringLiteral("Selvor_Revevariz_Data");

// PROGRAMDATA when set and not empty, else LOCALAPPDATA, else the desktop's per-user data
// folder; empty when none of them is known.
QString machine_data_base() {
    for (const char* variable : {"PROGRAMDATA", "LOCALAPPDATA"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool is_permission_error(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

QString error_message(const std::error_code& error) {
    return QString::fromLocal8Bit(error.message());
}

// The working directory holds the data when the folder cannot be created for any reason but
// permission (a file in its place, a read-only or full disk): the user must know, or they would
// take a new empty library there for their own.
DataFolder working_directory_instead(const QString& folder, const std::error_code& error) {
    const QString used = QDir::currentPath();
    return {used,
            QStringLiteral("Veri klasörü oluşturulamadı: %1\nNeden: %2\nProgram bu klasördeki verilerle "
                           "açılıyor: %3\nBurada kitaplığın asıl verileri olmayabilir; sorunu giderip "
                           "programı yeniden başlatın.")
                .arg(folder, error_message(error), used)};
}

} // namespace

std::error_code create_folder(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()), error);
    return error;
}

DataFolder choose_data_folder(const FolderCreator& create) {
    const QString base = machine_data_base();
    if (base.isEmpty())
        throw core::AppError(
            QStringLiteral("Veri klasörü seçilemedi: PROGRAMDATA ve LOCALAPPDATA tanımlı değil."));
    const QString folder = QDir(base).filePath(data_folder_name);
    const std::error_code error = create(folder);
    if (!error)
        return {folder, QString()};
    if (!is_permission_error(error))
        return working_directory_instead(folder, error);

    const QString fallback = QDir(QDir::homePath()).filePath(home_fallback_name);
    if (const std::error_code fallback_error = create(fallback))
        throw core::AppError(error_message(fallback_error) + QStringLiteral(": ") + fallback);
    return {fallback, QString()};
}

QString _get_data_directory_impl(const FolderCreator& create) {
    return choose_data_folder(create).path;
}

DataFolder get_data_directory() {
    return choose_data_folder();
}

QString _bundled_resource_base_dir() {
    const QString override_dir = qEnvironmentVariable(resources_env_variable);
    if (!override_dir.isEmpty())
        return override_dir;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources"));
}

} // namespace platform
