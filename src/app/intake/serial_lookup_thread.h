#pragma once

#include "app/intake/intake_lookup.h"
#include "app/intake/serial_scan_dialog.h"
#include "services/intake_review_rows.h"

#include <QThread>

#include <atomic>
#include <memory>

class BookInfoFetcher;

// The serial mode's worker: looks every distinct scanned code up once, in the scanning order,
// and delivers one row per code with its count. Touches no widget and no database; exactly one of
// lookupFinished and lookupError per run. Stopped between codes when the window closes.
class SerialLookupThread : public QThread {
    Q_OBJECT
public:
    SerialLookupThread(SerialScanDialog::ScannedCodes scanned_data, IntakeLookupSources sources,
                       QObject* parent = nullptr);
    ~SerialLookupThread() override;

    // Asks the run to stop before its next code; returns at once.
    void stop();

    const SerialScanDialog::ScannedCodes scanned_data;

signals:
    void progressUpdated(int percent, const QString& text);
    void lookupFinished(const QList<intake::SerialLookupRow>& results);
    void lookupError(const QString& err);

protected:
    void run() override;

private:
    bool stopped() const { return !_is_running || isInterruptionRequested(); }

    std::unique_ptr<BookInfoFetcher> fetcher_;
    std::atomic<bool> _is_running{true};
};
