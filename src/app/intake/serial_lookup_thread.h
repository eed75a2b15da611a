#pragma once

#include "app/intake/intake_lookup.h"
#include "app/intake/serial_scan_dialog.h"
#include "services/intake_review_rows.h"

#include <QThread>

#include <memory>

class BookInfoFetcher;

// The serial mode's worker: looks every distinct scanned code up once, in the scanning order,
// and delivers one row per code with its count. Touches no widget and no database; exactly one of
// lookupFinished and lookupError per run. The window's closing stops it between codes (the
// thread's interruption request, an atomic flag); nothing else does: the progress dialog's
// cancel button only hides the dialog.
class SerialLookupThread : public QThread {
    Q_OBJECT
public:
    SerialLookupThread(SerialScanDialog::ScannedCodes scanned_data, IntakeLookupSources sources,
                       QObject* parent = nullptr);
    ~SerialLookupThread() override;

    const SerialScanDialog::ScannedCodes scanned_data;

signals:
    void progressUpdated(int percent, const QString& text);
    void lookupFinished(const QList<intake::SerialLookupRow>& results);
    void lookupError(const QString& err);

protected:
    void run() override;

private:
    std::unique_ptr<BookInfoFetcher> fetcher_;
};
