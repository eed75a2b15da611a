#include "app/books/image_downloader.h"

#include "core/app_error.h"
#include "core/app_log_channel.h"
#include "platform/http.h"

namespace {

// Only web addresses, their scheme written in small letters; never a file or another scheme.
bool is_web_address(const QString& url) {
    return url.startsWith(QStringLiteral("http://")) || url.startsWith(QStringLiteral("https://"));
}

} // namespace

ImageDownloader::ImageDownloader(QString address, QObject* parent, std::chrono::milliseconds timeout,
                                 platform::http::AnswerLimits limits)
    : QThread(parent), url(std::move(address)), timeout_(timeout), limits_(limits) {}

void ImageDownloader::run() {
    QImage image;
    try {
        if (!is_web_address(url))
            throw core::AppError(QStringLiteral("Geçersiz URL"));
        const platform::http::Reply reply = platform::http::Client(QUrl(), timeout_, limits_).get(url);
        platform::http::raise_for_status(reply);
        // Bytes that are no picture (an error page sent as a success) simply give no image.
        image.loadFromData(reply.body);
    } catch (const std::exception& e) {
        // A download the window abandoned is of no interest to anyone.
        if (!isInterruptionRequested())
            core::app_log_error(QStringLiteral("ImageDownloader hatası: ") + core::error_text(e), e);
        image = QImage();
    }
    emit imageDownloaded(image);
}
