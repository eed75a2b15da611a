#include "platform/xlsx_package.h"

#include "core/app_error.h"

#include <QFile>

#include <zip.h>

#include <cstring>

namespace platform::xlsx {

namespace {

// The relationships, the workbook list and the styles of a real workbook take kilobytes.
constexpr qint64 max_small_part_bytes = qint64(64) << 20;

// The longest stretch between two tags: the XML reader holds such a stretch whole in memory,
// and no cell holds more than Excel's 32,767 characters.
constexpr qint64 max_text_run = qint64(16) << 20;

// Every OLE compound file (old .xls, and the wrapper Excel puts around an encrypted workbook)
// begins with these bytes.
constexpr char ole_signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

QString damaged() {
    return QStringLiteral("dosya bozuk ya da eksik.");
}

QString too_large() {
    return QStringLiteral("dosyanın içeriği beklenmeyecek kadar büyük.");
}

bool is_ole_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(8) == QByteArray(ole_signature, 8);
}

zip_file* open_entry(zip* archive, const QString& entry, qint64 limit) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    const QByteArray name = entry.toUtf8();
    if (zip_stat(archive, name.constData(), ZIP_FL_NOCASE, &stat) != 0)
        throw_unreadable(damaged());
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > quint64(limit))
        throw_unreadable(too_large());
    zip_file* file = zip_fopen_index(archive, stat.index, 0);
    if (!file)
        throw_unreadable(damaged());
    return file;
}

} // namespace

void throw_unreadable(const QString& reason) {
    throw core::AppError(QStringLiteral("Excel dosyası okunamadı: ") + reason);
}

EntryStream::EntryStream(zip_file* file, qint64 limit) : file_(file), limit_(limit) {
    open(QIODevice::ReadOnly);
}

EntryStream::~EntryStream() {
    zip_fclose(file_);
}

void EntryStream::throw_if_failed() const {
    if (!failure_.isEmpty())
        throw_unreadable(failure_);
}

qint64 EntryStream::readData(char* data, qint64 max_size) {
    if (!failure_.isEmpty())
        return -1;
    const zip_int64_t got = zip_fread(file_, data, zip_uint64_t(max_size));
    if (got < 0) {
        failure_ = damaged(); // a broken deflate stream or a wrong checksum
        return -1;
    }
    total_ += got;
    // past what the header declared, or one stretch of text that would fill the memory
    if (total_ > limit_ || !text_runs_fit(data, got)) {
        failure_ = too_large();
        return -1;
    }
    return got;
}

bool EntryStream::text_runs_fit(const char* data, qint64 size) {
    const char* const end = data + size;
    for (const char* from = data; from < end;) {
        const char* tag = static_cast<const char*>(std::memchr(from, '<', size_t(end - from)));
        run_ += (tag ? tag : end) - from;
        if (run_ > max_text_run)
            return false;
        if (!tag)
            break;
        run_ = 0;
        from = tag + 1;
    }
    return true;
}

Package::Package(const QString& path) {
    if (is_ole_file(path))
        throw_unreadable(QStringLiteral("dosya parola korumalı ya da eski Excel (.xls) biçiminde. Dosyayı "
                                        "Excel'de açıp parolasız .xlsx olarak kaydedin."));
    int error = 0;
    // libzip takes UTF-8 names on every system (on Windows it widens them itself).
    archive_ = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (archive_)
        return;
    if (error == ZIP_ER_NOENT || error == ZIP_ER_OPEN || error == ZIP_ER_READ)
        throw_unreadable(QStringLiteral("dosya açılamadı."));
    throw_unreadable(QStringLiteral("dosya bozuk ya da bir Excel (.xlsx) dosyası değil."));
}

Package::~Package() {
    zip_discard(archive_);
}

bool Package::has(const QString& entry) const {
    return zip_name_locate(archive_, entry.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

QByteArray Package::read(const QString& entry) const {
    EntryStream stream(open_entry(archive_, entry, max_small_part_bytes), max_small_part_bytes);
    QByteArray bytes = stream.readAll();
    stream.throw_if_failed();
    return bytes;
}

std::unique_ptr<EntryStream> Package::stream(const QString& entry, qint64 limit) const {
    return std::make_unique<EntryStream>(open_entry(archive_, entry, limit), limit);
}

} // namespace platform::xlsx
