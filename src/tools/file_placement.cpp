#include "tools/file_placement.h"

#include "core/app_error.h"
#include "platform/owner_only.h"

#include <QFile>

#include <filesystem>

namespace tools {

namespace {

constexpr qint64 copy_chunk = qint64(1) << 20;

std::filesystem::path fs_path(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

[[noreturn]] void fail(const QFile& file) {
    throw core::AppError(file.errorString() + QStringLiteral(": ") + file.fileName());
}

// A new file readable by its owner only from its first byte, whatever it holds.
void copy_into_new(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly))
        fail(in);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, platform::owner_only))
        fail(out);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(copy_chunk);
        if (chunk.isEmpty())
            fail(in);
        if (out.write(chunk) != chunk.size())
            fail(out);
    }
    if (!out.flush())
        fail(out);
}

} // namespace

void place_new_file(const QString& file, const QString& destination) {
    // A second name for the same file: one step, and refused when the destination exists.
    std::error_code linked;
    std::filesystem::create_hard_link(fs_path(file), fs_path(destination), linked);
    if (!linked)
        return;
    if (QFile::exists(destination))
        throw core::AppError(QStringLiteral("Hedef dosya zaten mevcut: ") + destination);

    const QString partial = destination + QStringLiteral(".partial");
    QFile::remove(partial);
    try {
        copy_into_new(file, partial);
        QFile finished(partial);
        if (!finished.rename(destination))
            fail(finished);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

} // namespace tools
