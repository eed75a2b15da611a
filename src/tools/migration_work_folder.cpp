#include "tools/migration_work_folder.h"

#include <QDir>
#include <QFileInfo>

namespace tools {

namespace {

const QString work_folder_prefix = QStringLiteral("selvor_cloud_goc_");

} // namespace

QString work_folder_template() {
    return QDir::tempPath() + u'/' + work_folder_prefix + QStringLiteral("XXXXXX");
}

int remove_left_over_work_folders() {
    int removed = 0;
    const QFileInfoList found =
        QDir(QDir::tempPath())
            .entryInfoList({work_folder_prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : found) {
        // A link planted in a shared temporary folder is never followed into what it points at;
        // another user's folder cannot be removed and stays.
        if (folder.isSymLink())
            continue;
        if (QDir(folder.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace tools
