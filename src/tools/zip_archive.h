#pragma once

#include <QList>
#include <QString>

#include <functional>

// A new zip archive from files on disk, each entry deflated at the default level and dated with
// its file's modification time. The archive is written beside its destination and only moved
// into place once complete, readable by its owner only from its first byte.
namespace tools {

struct ArchiveEntry {
    QString name; // the entry's name at the archive's root
    QString file; // the file it is read from
};

// How far the writing of the archive has come, from 0 to 1.
using ArchiveProgress = std::function<void(double)>;

// Writes the entries in order into a new archive at `destination`, which must not exist. On any
// failure nothing is left at the destination and core::AppError says why.
void write_zip_archive(const QString& destination, const QList<ArchiveEntry>& entries,
                       const ArchiveProgress& progress = {});

} // namespace tools
