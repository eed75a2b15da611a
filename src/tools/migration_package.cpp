/*
 * Builds the migration zip in a temporary folder and gives it the user's chosen name as the last
 * step. The destination is checked first; then the manifest and the database key are obtained on
 * the calling thread. The work handed to the runner exports the plain copy, writes the two text
 * files, packs all three and places the archive. Each step reports failure by throwing, which
 * skips the later steps and lets the temporary folder clean up.
 */
#include "tools/migration_package.h"

#include "core/clock.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "platform/key_source.h"
#include "platform/owner_only.h"
#include "tools/file_placement.h"
#include "tools/migration_work_folder.h"
#include "tools/plain_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>

namespace tools {

namespace {

// The first three names serve both as files in the working folder and as entries in the archive.
// The archive's own name is used only inside the working folder.
const QString plain_copy_name = QStringLiteral("selvor_plaintext.db");
const QString manifest_name = QStringLiteral("manifest.json");
const QString readme_name = QStringLiteral("README.txt");
const QString archive_name = QStringLiteral("paket.zip");

// The list of contents is written out by hand, so it must change together with the names above.
const QByteArray readme_text = QByteArrayLiteral("SELVOR CLOUD GOC HAZIRLIK PAKETI\n"
                                                 "\n"
                                                 "Bu paket okul tarafinda dogrudan buluta yuklenmez.\n"
                                                 "Kurumsal onay sonrasi Selvor super adminine iletilir.\n"
                                                 "\n"
                                                 "Icerik:\n"
                                                 "- selvor_plaintext.db\n"
                                                 "- manifest.json\n"
                                                 "- README.txt\n");

// Absolute against the working folder, links resolved as far as the path exists.
QString absolute_destination(const QString& path) {
    // If resolving links fails, the plain absolute path is used instead of ending the build.
    const std::filesystem::path absolute = std::filesystem::absolute(path.toStdString());
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return QString::fromStdString((error ? absolute : canonical).string());
}

// NewOnly makes an existing file an error instead of overwriting it. The explicit flush brings
// buffered write errors out here, where they can still be thrown; closing in the destructor could
// not report them.
void write_file(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, platform::owner_only) ||
        file.write(content) != content.size() || !file.flush())
        throw core::AppError(file.errorString() + QStringLiteral(": ") + path);
}

} // namespace

QString suggested_package_name(const QString& slug_source) {
    // The time goes down to the minute: at 09:05 the name ends in "_0905.zip", and two suggestions
    // for one source within that minute are equal.
    return QStringLiteral("selvor_cloud_goc_") + safe_slug(slug_source) + u'_' +
           core::format_time(core::clock().now_precise(), QStringLiteral("%Y%m%d_%H%M")) +
           QStringLiteral(".zip");
}

MigrationPackage prepare_cloud_migration_package(DatabaseManager& db, const QString& output_zip_path,
                                                 const MigrationForm& form, const ArchiveProgress& progress,
                                                 const core::WorkRunner& run) {
    const QString destination = absolute_destination(output_zip_path);
    const QFileInfo target(destination);
    // exists() follows links, so a link whose target is gone would count as absent; isSymLink
    // catches it. Checking now spares a long export that could not be placed, while place_new_file
    // still guards against a file that appears later.
    if (target.exists() || target.isSymLink())
        throw core::AppError(QStringLiteral("Hedef dosya zaten mevcut: ") + destination);

    // Private to this user (mode 0700) and removed with everything in it when the build ends;
    // the archive too is written in here, so no part of it ever stands at the destination.
    const QTemporaryDir work(work_folder_template());
    // QTemporaryDir does not throw when it cannot create its folder, so this has to be asked
    // before any path in it is used.
    if (!work.isValid())
        throw core::AppError(work.errorString());
    // The manifest's counts come from the program's connection, here; the copying and the packing
    // open connections and files of their own and take the runner's thread.
    const OrderedJson manifest = build_cloud_migration_manifest(db, form);
    const QString source = QFileInfo(db.db_path).absoluteFilePath();
    // The key is fetched once, here, for the same path that is exported. The runner's work then
    // uses this fixed source and leaves the program's connection alone.
    platform::FixedKeySource key(db.key_source()->database_key(source));
    // The work captures local variables by reference, so run must not return before it has
    // finished; the working folder and the key have to outlive it.
    run([&] {
        const QString plain_copy = work.filePath(plain_copy_name);
        export_plaintext_database(source, plain_copy, key);
        write_file(work.filePath(manifest_name), manifest_text(manifest));
        write_file(work.filePath(readme_name), readme_text);

        // Done after the export, so a failed export creates no folders. mkpath also succeeds when
        // the folder is already there.
        if (!QDir().mkpath(target.absolutePath()))
            throw core::AppError(QStringLiteral("Klasör oluşturulamadı: ") + target.absolutePath());
        write_zip_archive(work.filePath(archive_name),
                          {{plain_copy_name, plain_copy},
                           {manifest_name, work.filePath(manifest_name)},
                           {readme_name, work.filePath(readme_name)}},
                          progress);
        // The archive is complete by now. Its name in the working folder disappears with that
        // folder, while the placed file stays.
        place_new_file(work.filePath(archive_name), destination);
    });
    // The institution code is preferred and the school name stands in when it is empty. With both
    // empty, safe_slug supplies "okul".
    const QString code = form.kurum_kodu;
    return MigrationPackage{destination, manifest,
                            suggested_package_name(code.isEmpty() ? form.okul_adi : code)};
}

} // namespace tools
