#include "app/startup/startup.h"

#include "app/log/app_log.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/password_text_filter.h"
#include "app/shell/prompter.h"
#include "app/startup/qt_translation.h"
#include "app/startup/template_copy.h"
#include "core/py_text.h"
#include "db/database_manager.h"
#include "platform/data_folders.h"
#include "services/legacy_settings_import.h"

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
    const QString yedek_klasoru =
        core::py_str(db.get_ayar(QStringLiteral("yedekleme_klasoru"), QStringLiteral("yedekler")));
    db.backup_dir = app_data_dir.filePath(yedek_klasoru);
}

// Reading them stores the defaults of the keys that are missing.
void ensure_startup_settings(DatabaseManager& db) {
    db.get_ayar(QStringLiteral("odunc_gun_sayisi"), QStringLiteral("15"));
    db.get_ayar(QStringLiteral("google_books_api_key"), QStringLiteral(""));
    db.get_ayar(QStringLiteral("demirbas_on_eki"), QStringLiteral("SLV"));
}

// The loan history is scored for the reading game once; the flag is set only when the scoring
// was committed, so a failed scoring runs again at the next start.
void score_history_once(DatabaseManager& db) {
    const QVariant gecmis_senkronize =
        db.get_ayar(QStringLiteral("gecmis_senkronize"), QStringLiteral("False"));
    if (core::py_str(gecmis_senkronize).toLower() != QStringLiteral("false"))
        return;
    if (db.gecmis_verileri_oyunlastir())
        db.set_ayar(QStringLiteral("gecmis_senkronize"), QStringLiteral("True"));
}

void report_failed_start(const std::exception_ptr& error) {
    const QByteArray details = app_log::error_details(error).toUtf8() + '\n';
    std::fwrite(details.constData(), 1, size_t(details.size()), stderr);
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
        const QDir app_data_dir(platform::get_data_directory());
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
