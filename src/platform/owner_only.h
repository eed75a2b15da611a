#pragma once

#include <QFile>

namespace platform {

// The mode of every file that holds the library's records, its settings or its secrets (the
// database, its backups, the log, the kept settings file, the key file): read and written by
// their owner only, whatever the process's umask would give.
inline constexpr QFileDevice::Permissions owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Gives an existing file that mode; false when the system refused.
inline bool restrict_to_owner(const QString& path) {
    return QFile::setPermissions(path, owner_only);
}

} // namespace platform
