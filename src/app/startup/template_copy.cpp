/*
 * Seeds the database path from the first template found, going through a side file so that the
 * final name appears only once the copy is complete and restricted.
 */
#include "app/startup/template_copy.h"

#include "core/app_error.h"
#include "core/output.h"
#include "platform/data_folders.h"
#include "platform/owner_only.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString template_name = QStringLiteral("selvor.db");

QStringList template_candidates() {
    QStringList candidates{QDir(platform::_bundled_resource_base_dir()).filePath(template_name)};
    try {
        // applicationDirPath needs an application object; without one the error is logged here and
        // only the resources candidate is left.
        if (!QCoreApplication::instance())
            throw core::AppError(QStringLiteral("Programın klasörü belirlenemedi."));
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(template_name);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
    return candidates;
}

bool copy_into_place(const QString& source, const QString& db_path) {
    const QString partial = db_path + QStringLiteral(".kopyalaniyor");
    // QFile::copy does not overwrite, so a side file left by an interrupted run would make the
    // copy fail.
    QFile::remove(partial);
    // The copy becomes the library's database: its owner alone may read it, whatever the
    // template's mode.
    if (QFile::copy(source, partial) && platform::restrict_to_owner(partial) &&
        QFile::rename(partial, db_path))
        return true;
    QFile::remove(partial);
    return false;
}

} // namespace

bool handle_db_template_copy(const QString& db_path) {
    if (QFileInfo::exists(db_path))
        return true;
    for (const QString& candidate : template_candidates()) {
        if (!QFileInfo::exists(candidate))
            continue;
        // The first existing candidate decides: when its copy fails, the next one is not tried.
        return QDir().mkpath(QFileInfo(db_path).absolutePath()) && copy_into_place(candidate, db_path);
    }
    return true;
}
