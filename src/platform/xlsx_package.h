#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

struct zip;
struct zip_file;

// The zip container of a workbook, opened read-only. Every failure throws core::AppError with
// a message a librarian can act on ("Excel dosyası okunamadı: ..."), so the imports show it as
// it is.
namespace platform::xlsx {

// The message of a file that is not a readable workbook, for the reason given.
[[noreturn]] void throw_unreadable(const QString& reason);

// One entry inflated chunk by chunk while it is read, so a large sheet never sits in memory
// whole. It stops with a reason when the data is damaged, grows past `limit` bytes (a zip bomb
// does, whatever its header declares) or holds one stretch of text too long to be a cell.
class EntryStream : public QIODevice {
public:
    EntryStream(zip_file* file, qint64 limit);
    ~EntryStream() override;
    bool isSequential() const override { return true; }
    // Throws the reason the stream stopped early, if it did; the caller's parser only sees an
    // early end of its data.
    void throw_if_failed() const;

protected:
    qint64 readData(char* data, qint64 max_size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool text_runs_fit(const char* data, qint64 size);

    zip_file* file_;
    qint64 limit_;
    qint64 total_ = 0;
    qint64 run_ = 0; // bytes since the last "<"

    QString failure_;
};

class Package {
public:
    // Opens the workbook at `path`. An OLE file (an old .xls or a password-protected workbook,
    // which Excel wraps in one) and anything that is not a zip archive are refused here.
    explicit Package(const QString& path);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool has(const QString& entry) const;
    // The whole entry, for the small parts (relationships, workbook, styles), up to 64 MiB.
    QByteArray read(const QString& entry) const;
    // The entry as a stream; an entry declared or found larger than `limit` bytes is refused.
    std::unique_ptr<EntryStream> stream(const QString& entry, qint64 limit) const;

private:
    zip* archive_ = nullptr;
};

} // namespace platform::xlsx
