// What the lookup and the photo scan cost:
//   bench_lookup [path of selvor_barcode_reader]
// Prints the median time to read the ISBN of a 4000x3000 phone photo in this process and, with
// the helper's path, through the helper process as the desk does; and the median time of the
// merge of two public records.
#include "bench_common.h"
#include "catalogue/book_merge.h"
#include "platform/barcode.h"
#include "support/barcode_images.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using bench::median_ms;

namespace {

// A phone photo of a back cover: brown board, the barcode small, turned a little and noisy.
QImage phone_photo() {
    using namespace test::barcode_images;
    const QImage barcode = noisy(turned(code(Kind::ean13, QStringLiteral("9789750719387"), 8), 3), 25, 11);
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(120, 90, 60));
    QPainter(&photo).drawImage(2300, 1900, barcode);
    return photo;
}

catalogue::SourceBookInfo source(const QString& title, const QStringList& categories) {
    catalogue::SourceBookInfo info;
    info.found = true;
    info.title = title;
    info.authors = QStringLiteral("Sabahattin Ali");
    info.publisher = QStringLiteral("Yapı Kredi Yayınları");
    info.publish_date = QStringLiteral("2019");
    info.pages = QStringLiteral("160");
    info.categories = categories;
    info.cover_url = QStringLiteral("http://covers.example/b/isbn/9789753638029-L.jpg");
    return info;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QImage photo = phone_photo();
    std::printf("photo 4000x3000 read in process: %.1f ms (median of 5)\n",
                median_ms(5, [&] { platform::barcode::isbn_in_image(photo); }));
    if (argc > 1) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("arka.jpg"));
        photo.save(path, "JPG", 90);
        std::printf("photo 4000x3000 JPEG read through the helper: %.1f ms (median of 5)\n",
                    median_ms(5, [&] {
                        QProcess helper;
                        helper.setStandardOutputFile(QProcess::nullDevice());
                        helper.start(QString::fromLocal8Bit(argv[1]), {path});
                        helper.waitForFinished();
                    }));
    }
    const auto ol =
        source(QStringLiteral("Kürk Mantolu Madonna"), {QStringLiteral("Roman"), QStringLiteral("Türk")});
    const auto gb =
        source(QStringLiteral("Madonna in a Fur Coat"), {QStringLiteral("Fiction"), QStringLiteral("Roman")});
    const int merges = 10000;
    const double total = median_ms(5, [&] {
        for (int i = 0; i < merges; ++i)
            catalogue::book_merge::merge_sources(ol, gb, QStringLiteral("9789753638029"));
    });
    std::printf("merge of two records: %.2f us (median of 5 x %d)\n", total * 1000 / merges, merges);
    return 0;
}
