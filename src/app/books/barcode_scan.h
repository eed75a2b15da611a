#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include <chrono>
#include <functional>

// Reads the ISBN of one photo in the helper process `selvor_barcode_reader`, without blocking
// the window. Reports exactly once: the ISBN, or the empty text when the photo holds none, the
// helper failed or crashed, or it took longer than the time limit.
class BarcodeScan : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds time_limit{20000};

    // The helper beside the running program.
    static QString default_reader_program();

    // Reads one photo on the calling (worker) thread: the ISBN, or the empty text as for
    // `scanned`. Gives up at once, killing the helper, when `stop` answers true.
    static QString read_blocking(const QString& reader_program, const QString& photo_path,
                                 const std::function<bool()>& stop);

    BarcodeScan(QString reader_program, QObject* parent = nullptr);
    void start(const QString& photo_path);

signals:
    void scanned(const QString& isbn);

private:
    void report(const QString& isbn);

    QString reader_program_;
    QProcess process_;
    bool reported_ = false;
};
