// Program entry. The window and the full start-up sequence are not built yet: for now the
// program opens (and, on first run, creates) the encrypted database in its data folder,
// bringing the schema up to date, and exits.
#include "core/app_error.h"
#include "core/output.h"
#include "db/database_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

QString data_folder() {
    for (const char* variable : {"PROGRAMDATA", "LOCALAPPDATA"})
        if (qEnvironmentVariableIsSet(variable))
            return QDir(qEnvironmentVariable(variable)).filePath(QStringLiteral("Selvor_Revevariz"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Selvor_Revevariz"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QDir folder(data_folder());
    QDir().mkpath(folder.path());
    try {
        DatabaseManager db(folder.filePath(QStringLiteral("selvor.db")),
                           folder.filePath(QStringLiteral("yedekler")));
        core::print_line(QStringLiteral("Veritabanı hazır: ") + db.db_path);
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Program başlatılamadı:\n") + core::error_text(e));
        return 1;
    }
    return 0;
}
