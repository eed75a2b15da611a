#pragma once

#include <QString>

#include <functional>
#include <system_error>

// Where the program keeps its data and finds its packaged resources.
namespace platform {

// Creates a folder together with its missing parents; an existing folder is no error.
// Answers the system's error, empty on success.
using FolderCreator = std::function<std::error_code(const QString& path)>;
std::error_code create_folder(const QString& path);

// The data folder in use, and why it is not the intended one when it is not.
struct DataFolder {
    QString path;
    // Empty when the intended folder (or the home folder's, after a refused permission) is in
    // use; otherwise the message for the user: which folder could not be created, why, and
    // which folder holds the data instead.
    QString warning;
};

// The per-machine data folder `Selvor_Revevariz`, created when missing, inside PROGRAMDATA,
// else LOCALAPPDATA, else the desktop's per-user data folder (standing in for LOCALAPPDATA).
// Creation refused for lack of permission: `Selvor_Revevariz_Data` in the home folder (its own
// failure is thrown). Any other failure to create it: the working directory, with a warning.
// Throws core::AppError when no base folder is known at all.
DataFolder choose_data_folder(const FolderCreator& create = create_folder);
QString _get_data_directory_impl(const FolderCreator& create = create_folder);

// The start-up's accessor: the same answer and the same failures.
DataFolder get_data_directory();

// The folder of the packaged resources (icon, template database, help text): the folder named
// by SELVOR_RESOURCES_DIR when set, else `resources` beside the executable. Never created or
// examined here.
QString _bundled_resource_base_dir();
inline constexpr const char* resources_env_variable = "SELVOR_RESOURCES_DIR";

} // namespace platform
