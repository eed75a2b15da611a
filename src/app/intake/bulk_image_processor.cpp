/*
 * Turns a list of photo paths into review rows on a worker thread, in two passes. read_photos()
 * extracts the codes and files the unreadable photos as rows at once, then look_up() fetches the
 * book for each code and adds the remaining rows. Both passes share review_data and test for a
 * cancel before each item. A cancel or failure travels as an exception to run(), which turns it
 * into the error signal.
 */
#include "app/intake/bulk_image_processor.h"

#include "app/books/barcode_scan.h"
#include "catalogue/book_info_fetcher.h"
#include "core/app_error.h"

#include <QFileInfo>

BulkImageProcessor::BulkImageProcessor(QString reader_program, QStringList paths_,
                                       IntakeLookupSources sources, InventoryNumbers numbering,
                                       QObject* parent)
    : QThread(parent), paths(std::move(paths_)), reader_program_(std::move(reader_program)),
      numbering_(std::move(numbering)),
      fetcher_helper_(std::make_unique<BookInfoFetcher>(QString(), sources.api_key, nullptr,
                                                        std::move(sources.master_client),
                                                        std::move(sources.services))) {
    // The result signal crosses from the worker to the window's thread as a queued call, which
    // needs its list type registered.
    qRegisterMetaType<QList<intake::BulkReviewRow>>();
}

// Defined here because the header only declares BookInfoFetcher, and the unique_ptr needs the full
// type to delete it.
BulkImageProcessor::~BulkImageProcessor() = default;

void BulkImageProcessor::stop() {
    _is_running = false;
}

void BulkImageProcessor::stop_if_cancelled() const {
    // Closing the window interrupts the thread; that ends the batch as a cancel does.
    if (!_is_running || isInterruptionRequested())
        throw core::AppError(QStringLiteral("İşlem iptal edildi."));
}

void BulkImageProcessor::run() {
    try {
        QList<intake::BulkReviewRow> review_data;
        const QList<PhotoIsbn> isbn_list = read_photos(review_data);
        look_up(isbn_list, review_data);
        // Catches a cancel made during the last lookup, which no later loop step would see. After
        // this test the report is sent regardless.
        stop_if_cancelled();
        emit progressUpdated(100, QStringLiteral("Tamamlandı!"));
        emit processingFinished(review_data);
    } catch (const std::exception& e) {
        emit processingError(QStringLiteral("Hata: ") + core::error_text(e));
    }
}

QList<BulkImageProcessor::PhotoIsbn>
BulkImageProcessor::read_photos(QList<intake::BulkReviewRow>& review_data) {
    const qsizetype count = paths.size();
    emit progressUpdated(0, QStringLiteral("Aşama 1/2: ") + QString::number(count) +
                                QStringLiteral(" fotoğraf taranıyor..."));
    QList<PhotoIsbn> isbn_list;
    for (qsizetype i = 0; i < count; ++i) {
        stop_if_cancelled();
        const QString foto_adi = QFileInfo(paths.at(i)).fileName();
        emit progressUpdated(intake::stage_percent(i + 1, count, 50),
                             QStringLiteral("Taranıyor... ") + foto_adi);
        const QString isbn = _internal_barcode_reader(paths.at(i));
        // Unread photos enter review_data before any lookup row. For photos A, B, C, D with A and
        // C unreadable, the review lists A, C, B, D.
        if (isbn.isEmpty())
            review_data << intake::unread_photo_row(foto_adi);
        else
            isbn_list << PhotoIsbn{foto_adi, isbn};
    }
    return isbn_list;
}

void BulkImageProcessor::look_up(const QList<PhotoIsbn>& isbn_list,
                                 QList<intake::BulkReviewRow>& review_data) {
    const qsizetype count = isbn_list.size();
    emit progressUpdated(50, QStringLiteral("Aşama 2/2: ") + QString::number(count) +
                                 QStringLiteral(" kitap için künye alınıyor..."));
    for (qsizetype j = 0; j < count; ++j) {
        stop_if_cancelled();
        const PhotoIsbn& photo = isbn_list.at(j);
        // The first pass ended at 50, so this pass adds its own share on top and the bar never
        // jumps back.
        emit progressUpdated(50 + intake::stage_percent(j + 1, count, 50),
                             QStringLiteral("Künye alınıyor... ") + photo.isbn);
        // A number is taken only when a book was found, so an unknown code leaves no gap in the
        // numbering. Codes are not merged: two photos of the same book are looked up twice and
        // give two rows, each with its own number.
        if (const auto book = book_fields(fetcher_helper_->_fetch_data(photo.isbn)))
            review_data << intake::found_photo_row(photo.foto_adi, photo.isbn, numbering_.take(), *book);
        else
            review_data << intake::unknown_isbn_photo_row(photo.foto_adi, photo.isbn);
    }
}

// The callback makes the same test as stop_if_cancelled() but returns the answer instead of
// throwing. Whatever an abandoned read returns does no harm, as the next cancel test ends the
// batch and drops the rows.
QString BulkImageProcessor::_internal_barcode_reader(const QString& img_path) const {
    return BarcodeScan::read_blocking(reader_program_, img_path,
                                      [this] { return !_is_running || isInterruptionRequested(); });
}
