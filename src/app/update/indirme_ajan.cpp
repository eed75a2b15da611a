/*
 * Runs one download on the thread and ends it with `tamamlandi` and the path, with `hata` and the
 * error text, or, after a cancel, with no closing signal. Two callbacks do the work inside
 * download(): `started` notes the announced size and opens the file, and `piece` writes into it,
 * so `started` has to come first. They share the file and the counters through references to
 * download()'s locals.
 */
#include "app/update/indirme_ajan.h"

#include "platform/http.h"
#include "platform/owner_only.h"

#include <QFile>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds download_timeout{10000};

} // namespace

IndirmeAjan::IndirmeAjan(QString address, QString path, QObject* parent, platform::http::AnswerLimits limits)
    : QThread(parent), url(std::move(address)), kayit_yolu(std::move(path)), limits_(limits) {}

void IndirmeAjan::run() {
    try {
        if (download())
            emit tamamlandi(kayit_yolu);
        else
            QFile::remove(kayit_yolu);
    } catch (const std::exception& e) {
        // Half an installer is of no use and must never be started: it goes.
        QFile::remove(kayit_yolu);
        emit hata(core::error_text(e));
    }
}

bool IndirmeAjan::download() {
    platform::http::Client client(QUrl(), download_timeout, limits_);
    client.require_secure_addresses();
    QFile file(kayit_yolu);
    qint64 announced = 0;
    qint64 written = 0;
    platform::http::DownloadSink sink;
    sink.started = [&](qint64 announced_size) {
        announced = announced_size;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, platform::owner_only))
            throw core::AppError(file.errorString());
    };
    sink.piece = [&](const QByteArray& piece) {
        // Returning false hands the cancel to the client. The flag is read before the empty-piece
        // test, so an empty piece can stop the download too.
        if (_iptal)
            return false;
        if (piece.isEmpty())
            return true;
        if (file.write(piece) != piece.size())
            throw core::AppError(file.errorString());
        // Counted once the whole piece is written: 1999 of 2000 bytes report 99. An announced size
        // of 0 reports no progress and avoids the division.
        written += piece.size();
        // Truncated, not rounded: 100 only once everything announced is written.
        if (announced > 0)
            emit ilerleme(int(double(written) / double(announced) * 100.0));
        return true;
    };
    const bool complete = client.download(url, sink);
    // Buffered bytes may fail to reach the disk only now; the throw makes run() remove the file
    // instead of announcing it.
    if (file.isOpen() && !file.flush())
        throw core::AppError(file.errorString());
    file.close();
    return complete;
}
