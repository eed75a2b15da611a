/*
 * Picks the folder for written documents: the working directory for an unpackaged build, otherwise
 * the first base folder where the program's own folder can be had.
 */
#include "documents/label_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace label_folder {

bool is_packaged_run() {
#ifdef SELVOR_PACKAGED
    return true;
#else
    return false;
#endif
}

QString choose(bool packaged, const platform::FolderCreator& create) {
    if (!packaged)
        return QDir::currentPath();
    QStringList bases;
    for (const char* variable : {"PROGRAMDATA", "LOCALAPPDATA"})
        bases << qEnvironmentVariable(variable);
    bases << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& base : bases) {
        // An unset variable reads as empty, and QDir would resolve an empty base against the
        // working directory.
        if (base.isEmpty())
            continue;
        const QString folder = QDir(base).filePath(QStringLiteral("Selvor_Revevariz"));
        if (!create(folder))
            return folder;
    }
    return QDir::currentPath();
}

QString current() {
    return choose(is_packaged_run());
}

} // namespace label_folder
