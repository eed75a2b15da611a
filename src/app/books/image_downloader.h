#pragma once

#include "platform/http.h"

#include <QImage>
#include <QThread>

#include <chrono>

// Downloads one cover picture on a thread of its own, so that the window never waits for the
// network. Runs once and reports exactly once: the decoded picture, or a null image on any
// failure. It delivers an image, not a pixmap: pixmaps belong to the interface thread.
class ImageDownloader : public QThread {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds default_timeout{5000};

    explicit ImageDownloader(QString url, QObject* parent = nullptr,
                             std::chrono::milliseconds timeout = default_timeout,
                             platform::http::AnswerLimits limits = platform::http::limits::cover_image);

    const QString url;

signals:
    void imageDownloaded(const QImage& image);

protected:
    void run() override;

private:
    std::chrono::milliseconds timeout_;
    platform::http::AnswerLimits limits_;
};
