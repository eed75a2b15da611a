#pragma once

#include <QList>
#include <QString>

#include <functional>

// A new zip archive from files on disk, each entry deflated at the default level and dated with
// its file's modification time, readable by its owner only from its first byte. While it is
// written an empty file holds the destination's name and the archive library's working file
// lies beside it, so a process killed meanwhile leaves both: the package writes its archive in
// its private working folder and moves it out only once complete.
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
