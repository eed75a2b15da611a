// The cover of the copy in the book form: downloaded by a worker, shown in the cover label.
#include "app/books/image_downloader.h"
#include "app/shell/ana_pencere.h"

#include <QPixmap>

void AnaPencere::islem_kapak_yukle(const QString& url) {
    kapak_resmi_etiketi->setText(QStringLiteral("Kapak yükleniyor..."));
    _abandon_cover_download();
    auto* worker = new ImageDownloader(url, this);
    image_thread = worker;
    const quint64 request = _cover_request;
    // Compared by number: whatever order the answers come in, only the last request is shown.
    connect(worker, &ImageDownloader::imageDownloaded, this, [this, request](const QImage& image) {
        if (request == _cover_request)
            islem_kapak_goster(image);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void AnaPencere::islem_kapak_goster(const QImage& image) {
    if (image.isNull()) {
        kapak_resmi_etiketi->setText(QStringLiteral("Kapak indirilemedi."));
        return;
    }
    // Scaled once, to the label's size at this moment.
    kapak_resmi_etiketi->setPixmap(QPixmap::fromImage(image).scaled(
        kapak_resmi_etiketi->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void AnaPencere::_abandon_cover_download() {
    ++_cover_request;
    // Left to stop on its own; the window never waits for an abandoned download.
    if (image_thread)
        image_thread->requestInterruption();
}
