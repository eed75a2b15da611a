/*
 * Runs the barcode helper for one photo in two ways and turns its output into an ISBN, with empty
 * text for every failure. `start` returns at once, and the process signals or the time limit lead
 * to `report`; `read_blocking` holds the calling thread until the helper ends or `stop` answers
 * true.
 */
#include "app/books/barcode_scan.h"

#include "platform/child_environment.h"
#include "platform/helper_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

QString BarcodeScan::default_reader_program() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("selvor_barcode_reader"));
}

QString BarcodeScan::read_blocking(const QString& reader_program, const QString& photo_path,
                                   const std::function<bool()>& stop) {
    const auto isbn = platform::run_helper({reader_program, {photo_path}, time_limit}, stop);
    return isbn ? QString::fromUtf8(*isbn).trimmed() : QString();
}

BarcodeScan::BarcodeScan(QString reader_program, QObject* parent)
    : QObject(parent), reader_program_(std::move(reader_program)) {
    process_.setProcessEnvironment(platform::child_environment());
    connect(&process_, &QProcess::finished, this, [this](int exit_code, QProcess::ExitStatus status) {
        const QString isbn = QString::fromUtf8(process_.readAllStandardOutput()).trimmed();
        // Output counts only with exit code 0; the helper exits 1 when the photo holds no ISBN.
        report(status == QProcess::NormalExit && exit_code == 0 ? isbn : QString());
    });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash or a kill also ends in `finished`; a helper that never started does not.
        if (error == QProcess::FailedToStart)
            report(QString());
    });
}

void BarcodeScan::start(const QString& photo_path) {
    process_.start(reader_program_, {photo_path});
    // Killing ends in `finished` with a crash status, so a timeout reports empty text. The timer
    // dies with this object.
    QTimer::singleShot(time_limit, this, [this] {
        if (process_.state() != QProcess::NotRunning)
            process_.kill();
    });
}

void BarcodeScan::report(const QString& isbn) {
    // The flag is not reset, so each photo needs its own BarcodeScan.
    if (reported_)
        return;
    reported_ = true;
    emit scanned(isbn);
}
