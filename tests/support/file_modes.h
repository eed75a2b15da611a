#pragma once

#include <QFile>
#include <QFileInfo>

namespace test {

// The file exists and only its owner may read and write it: no bit for the group or others, and
// no execute bit.
inline bool is_owner_only(const QString& path) {
    const QFileDevice::Permissions user =
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    return QFileInfo::exists(path) &&
           (QFile::permissions(path) & ~user) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace test
