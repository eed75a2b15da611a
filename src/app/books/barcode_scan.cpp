#include "app/books/barcode_scan.h"

#include "platform/child_environment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>

QString BarcodeScan::default_reader_program() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("selvor_barcode_reader"));
}

QString BarcodeScan::read_blocking(const QString& reader_program, const QString& photo_path,
                                   const std::function<bool()>& stop) {
    QProcess helper;
    helper.setProcessEnvironment(platform::child_environment());
    helper.start(reader_program, {photo_path});
    QDeadlineTimer deadline(time_limit);
    // Short waits, so that a stop is seen while the helper works on a large photo.
    while (!helper.waitForFinished(100)) {
        if (helper.state() == QProcess::NotRunning)
            return QString();
        if (stop() || deadline.hasExpired()) {
            helper.kill();
            helper.waitForFinished();
            return QString();
        }
    }
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        return QString();
    return QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
}

BarcodeScan::BarcodeScan(QString reader_program, QObject* parent)
    : QObject(parent), reader_program_(std::move(reader_program)) {
    process_.setProcessEnvironment(platform::child_environment());
    connect(&process_, &QProcess::finished, this, [this](int exit_code, QProcess::ExitStatus status) {
        const QString isbn = QString::fromUtf8(process_.readAllStandardOutput()).trimmed();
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
    QTimer::singleShot(time_limit, this, [this] {
        if (process_.state() != QProcess::NotRunning)
            process_.kill();
    });
}

void BarcodeScan::report(const QString& isbn) {
    if (reported_)
        return;
    reported_ = true;
    emit scanned(isbn);
}
