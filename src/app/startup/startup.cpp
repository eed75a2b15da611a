#include "app/startup/startup.h"

#include "app/log/app_log.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/password_text_filter.h"
#include "app/shell/prompter.h"
#include "app/startup/qt_translation.h"
#include "app/startup/template_copy.h"
#include "core/output.h"
#include "core/py_text.h"
#include "db/database_manager.h"
#include "platform/data_folders.h"
#include "rules/loan_settings.h"
#include "rules/program_settings.h"
#include "services/legacy_settings_import.h"
#include "tools/migration_work_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>

namespace {

void set_application_icon(QApplication& app) {
    const QString icon_path =
        QDir(platform::_bundled_resource_base_dir()).filePath(QStringLiteral("tobrek_icon_vantrel.ico"));
    if (QFileInfo::exists(icon_path))
        app.setWindowIcon(QIcon(icon_path));
}

// Backups go to the folder named by `yedekleme_klasoru`, relative to the data folder.
void point_backup_folder(DatabaseManager& db, const QDir& app_data_dir) {
    db.backup_dir = app_data_dir.filePath(services::program_settings::backup_folder(db));
}

// Reading them stores the defaults of the keys that are missing.
void ensure_startup_settings(DatabaseManager& db) {
    services::loan_settings::LOAN_DAYS.read(db);
    services::program_settings::GOOGLE_BOOKS_API_KEY.read(db);
    services::program_settings::DEMIRBAS_ON_EKI.read(db);
}

// The loan history is scored for the reading game once; the flag is set only when the scoring
// was committed, so a failed scoring runs again at the next start.
void score_history_once(DatabaseManager& db) {
    if (services::program_settings::history_scored(db))
        return;
    if (db.gecmis_verileri_oyunlastir())
        db.set_ayar(services::program_settings::GECMIS_SENKRONIZE.key, QStringLiteral("True"));
}

// A data folder other than the intended one is never used silently: the log and a box say which
// folder could not be created and which one holds the data.
void warn_about_data_folder(const QString& warning) {
    try {
        app_log::warning(warning);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
    prompter().warning(nullptr, QStringLiteral("Veri Klasörü"), warning);
}

void report_failed_start(const std::exception_ptr& error) {
    const QString details = app_log::error_details(error);
    try {
        app_log::critical(QStringLiteral("Program başlatılamadı"), details);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
    const QByteArray details_line = details.toUtf8() + '\n';
    std::fwrite(details_line.constData(), 1, size_t(details_line.size()), stderr);
    std::fflush(stderr);
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = core::error_text(e);
    } catch (...) {
        text = app_log::error_details(error);
    }
    try {
        prompter().critical(nullptr, QStringLiteral("Başlatma Hatası"),
                            QStringLiteral("Program başlatılamadı:\n") + text);
    } catch (...) {
    }
}

} // namespace

int run_startup(QApplication& app, const StartupOptions& options) {
    try {
        install_qt_turkish_translation(app);
        install_password_text_filter();
        set_application_icon(app);
        // A migration package killed part-way left a plain copy of the database behind.
        tools::remove_left_over_work_folders();
        const platform::DataFolder data_folder = platform::get_data_directory();
        if (!data_folder.warning.isEmpty())
            warn_about_data_folder(data_folder.warning);
        const QDir app_data_dir(data_folder.path);
        const QString config_path = app_data_dir.filePath(QStringLiteral("ayarlar.ini"));
        const QString db_path = app_data_dir.filePath(QStringLiteral("selvor.db"));
        if (!handle_db_template_copy(db_path))
            return 1;

        DatabaseManager db_manager(db_path, app_data_dir.filePath(QStringLiteral("yedekler")));
        if (QFileInfo::exists(config_path))
            import_legacy_settings(db_manager, config_path);
        point_backup_folder(db_manager, app_data_dir);
        ensure_startup_settings(db_manager);
        score_history_once(db_manager);

        const std::unique_ptr<AnaPencere> pencere =
            options.make_window ? options.make_window(db_manager) : std::make_unique<AnaPencere>(db_manager);
        pencere->show();
        return app.exec();
    } catch (...) {
        report_failed_start(std::current_exception());
        return 1;
    }
}
