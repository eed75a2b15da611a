/*
 * Finds a book's ISBN by giving ZXing several renderings of one picture until a barcode passes the
 * check in isbn_among. A file is read through QImageReader, scaled down if its reported size is
 * too large, and then takes the same path as an image already in memory. There it is brought
 * within the size limit, expanded into candidate images and turned through four right angles.
 * Decoding stops at the first match, and a std::exception on the way ends the search without a
 * result.
 */
#include "platform/barcode.h"

#include "platform/zxing_options.h"

#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace platform::barcode {

namespace {

// Luma with the ITU-R BT.601 weights, rounded.
int luma(QRgb pixel) {
    // The weights add up to 1000 and the 500 rounds to nearest, so white gives 255500 / 1000 = 255
    // and still fits a byte.
    return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel) + 500) / 1000;
}

QImage grey(const QImage& photo) {
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB32);
    QImage result(rgb.size(), QImage::Format_Grayscale8);
    // Rows are fetched one by one because QImage pads Grayscale8 lines to four bytes, so a row can
    // be longer than its width.
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            out[x] = uchar(luma(in[x]));
    }
    return result;
}

int rounded_mean(const QImage& grey_image) {
    double sum = 0;
    for (int y = 0; y < grey_image.height(); ++y) {
        const uchar* row = grey_image.constScanLine(y);
        for (int x = 0; x < grey_image.width(); ++x)
            sum += row[x];
    }
    const double count = double(grey_image.width()) * grey_image.height();
    // An image without pixels gives 0 instead of a division by zero.
    return count > 0 ? int(sum / count + 0.5) : 0;
}

// Every colour value v becomes m + 1.5 (v - m) about the mean grey m, then the whole is grey.
QImage raised_contrast(const QImage& photo, const QImage& grey_image) {
    const int mean = rounded_mean(grey_image);
    const auto stretch = [mean](int v) {
        // With a mean of 100, 200 becomes 250 and 40 becomes 10, while 220 would become 280 and is
        // held at 255; unclamped, qRgb would keep just the low eight bits.
        return std::clamp(int(std::lround(mean + 1.5 * (v - mean))), 0, 255);
    };
    QImage rgb = photo.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(rgb.scanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            row[x] = qRgb(stretch(qRed(row[x])), stretch(qGreen(row[x])), stretch(qBlue(row[x])));
    }
    return grey(rgb);
}

// Two levels as 0/255 grey: above 100 white, the rest black.
QImage thresholded(const QImage& grey_image) {
    QImage result = grey_image.copy();
    for (int y = 0; y < result.height(); ++y) {
        uchar* row = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x)
            row[x] = row[x] > 100 ? 255 : 0;
    }
    return result;
}

QImage brought_down(const QImage& photo) {
    if (std::max(photo.width(), photo.height()) <= max_decoded_side)
        return photo;
    // A photo of 4000 x 3000 becomes 2000 x 1500; smaller ones are returned above and never
    // enlarged.
    return photo.scaled(max_decoded_side, max_decoded_side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::optional<QString> isbn_among(const ZXing::Results& results) {
    for (const ZXing::Result& result : results) {
        const QString text = QString::fromStdString(result.text());
        if (result.format() == ZXing::BarcodeFormat::EAN13 && text.size() == 13 &&
            (text.startsWith(QStringLiteral("978")) || text.startsWith(QStringLiteral("979"))))
            return text;
    }
    return std::nullopt;
}

std::optional<QString> decode(const QImage& image) {
    zxing::ReaderOptions hints = zxing::reader_options(ZXing::BarcodeFormat::EAN13);
    hints.setTryDownscale(false);
    // Grey candidates go to ZXing without conversion; the row stride is passed along because of
    // the line padding.
    if (image.format() == QImage::Format_Grayscale8)
        return isbn_among(ZXing::ReadBarcodes({image.constBits(), image.width(), image.height(),
                                               ZXing::ImageFormat::Lum, int(image.bytesPerLine())},
                                              hints));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return isbn_among(ZXing::ReadBarcodes(
        {rgb.constBits(), rgb.width(), rgb.height(), zxing::bgr32, int(rgb.bytesPerLine())}, hints));
}

} // namespace

QList<QImage> candidate_images(const QImage& photo) {
    const QImage grey_image = grey(photo);
    return {photo, grey_image, raised_contrast(photo, grey_image), thresholded(grey_image)};
}

std::optional<QString> isbn_in_image(const QImage& photo) {
    if (photo.isNull())
        return std::nullopt;
    try {
        // At most 16 decodes run, four angles for each candidate, so a photo without an ISBN costs
        // the most time.
        for (const QImage& candidate : candidate_images(brought_down(photo)))
            for (const int angle : {0, 90, 180, 270}) {
                // Counter-clockwise; at right angles nothing is cut off or filled.
                const QImage turned =
                    angle == 0 ? candidate : candidate.transformed(QTransform().rotate(-angle));
                if (auto isbn = decode(turned))
                    return isbn;
            }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> isbn_in_file(const QString& path) {
    QImageReader reader(path);
    // Brought down while it is decoded: a phone photo of 35 to 48 megapixels decoded whole is
    // larger than the image library's allocation limit and would not be read at all.
    const QSize size = reader.size();
    // When the size is not known before decoding, the image is read whole and brought_down scales
    // it afterwards.
    if (size.isValid() && std::max(size.width(), size.height()) > max_decoded_side)
        reader.setScaledSize(size.scaled(max_decoded_side, max_decoded_side, Qt::KeepAspectRatio));
    // A failed read yields a null image, which isbn_in_image answers with nothing.
    return isbn_in_image(reader.read());
}

} // namespace platform::barcode
