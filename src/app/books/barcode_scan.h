#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include <chrono>

// Reads the ISBN of one photo in the helper process `selvor_barcode_reader`, without blocking
// the window. Reports exactly once: the ISBN, or the empty text when the photo holds none, the
// helper failed or crashed, or it took longer than the time limit.
class BarcodeScan : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds time_limit{20000};

    // The helper beside the running program.
    static QString default_reader_program();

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
