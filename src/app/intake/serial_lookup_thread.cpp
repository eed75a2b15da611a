/*
 * Looks the scanned codes up one after another on a worker thread. Progress goes out before each
 * lookup, while the rows gather in a local list that leaves in one signal at the end, so an
 * interruption or an exception drops what was gathered.
 */
#include "app/intake/serial_lookup_thread.h"

#include "catalogue/book_info_fetcher.h"
#include "core/app_error.h"

namespace {

// The pause after each lookup, which the public services ask of a client.
constexpr unsigned long pause_ms = 100;

} // namespace

SerialLookupThread::SerialLookupThread(SerialScanDialog::ScannedCodes scanned_data_,
                                       IntakeLookupSources sources, QObject* parent)
    : QThread(parent), scanned_data(std::move(scanned_data_)),
      fetcher_(std::make_unique<BookInfoFetcher>(QString(), sources.api_key, nullptr,
                                                 std::move(sources.master_client),
                                                 std::move(sources.services))) {
    // A queued signal to another thread copies its arguments by meta type, so the list type is
    // registered before the thread can start.
    qRegisterMetaType<QList<intake::SerialLookupRow>>();
}

// Defaulted here because unique_ptr needs the complete BookInfoFetcher to delete it, and the
// header only forward-declares it.
SerialLookupThread::~SerialLookupThread() = default;

void SerialLookupThread::run() {
    try {
        const qsizetype count = scanned_data.size();
        QList<intake::SerialLookupRow> results;
        for (qsizetype k = 0; k < count; ++k) {
            // Only the closing window stops a run; nobody is left to hear its answer.
            if (isInterruptionRequested())
                return;
            const auto& [code, copies] = scanned_data.at(k);
            emit progressUpdated(intake::stage_percent(k + 1, count, 100),
                                 QStringLiteral("Bilgi alınıyor: ") + code + QStringLiteral(" (Adet: ") +
                                     QString::number(copies) + u')');
            // A code without book data still gets its row, with nullopt as the book.
            results << intake::SerialLookupRow{code, copies, book_fields(fetcher_->_fetch_data(code))};
            msleep(pause_ms);
        }
        emit lookupFinished(results);
    } catch (const std::exception& e) {
        emit lookupError(QStringLiteral("Seri sorgu hatası: ") + core::error_text(e));
    }
}
