#include "tools/zip_archive.h"

#include "core/app_error.h"
#include "platform/owner_only.h"

#include <QFile>

#include <zip.h>

namespace tools {

namespace {

// zlib's own default level; the library's "default" would be its best, and slowest, level.
constexpr zip_uint32_t zlib_default_level = 6;

QString zip_error_text(zip_t* archive) {
    return QString::fromUtf8(zip_strerror(archive));
}

void report_progress(zip_t*, double done, void* observer) {
    (*static_cast<const ArchiveProgress*>(observer))(done);
}

// An empty, owner-only file at the destination: the archive library writes its temporary file
// with this file's mode and replaces it when done, so the archive is never readable by others.
void reserve_destination(const QString& destination) {
    QFile file(destination);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, platform::owner_only))
        throw core::AppError(file.errorString() + QStringLiteral(": ") + destination);
}

void add_entries(zip_t* archive, const QList<ArchiveEntry>& entries) {
    for (const ArchiveEntry& entry : entries) {
        zip_source_t* source = zip_source_file(archive, entry.file.toUtf8().constData(), 0, 0);
        if (!source)
            throw core::AppError(zip_error_text(archive) + QStringLiteral(": ") + entry.file);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw core::AppError(zip_error_text(archive) + QStringLiteral(": ") + entry.name);
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zlib_default_level) != 0)
            throw core::AppError(zip_error_text(archive) + QStringLiteral(": ") + entry.name);
    }
}

} // namespace

void write_zip_archive(const QString& destination, const QList<ArchiveEntry>& entries,
                       const ArchiveProgress& progress) {
    reserve_destination(destination);
    int error = 0;
    zip_t* archive = zip_open(destination.toUtf8().constData(), ZIP_TRUNCATE, &error);
    if (!archive) {
        QFile::remove(destination);
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&details));
        zip_error_fini(&details);
        throw core::AppError(text + QStringLiteral(": ") + destination);
    }
    try {
        add_entries(archive, entries);
        if (progress)
            zip_register_progress_callback_with_state(archive, 0.01, report_progress, nullptr,
                                                      const_cast<ArchiveProgress*>(&progress));
        if (zip_close(archive) != 0)
            throw core::AppError(zip_error_text(archive) + QStringLiteral(": ") + destination);
    } catch (...) {
        // A failed close leaves the archive open; discarding it removes its temporary file.
        zip_discard(archive);
        QFile::remove(destination);
        throw;
    }
    platform::restrict_to_owner(destination);
}

} // namespace tools
