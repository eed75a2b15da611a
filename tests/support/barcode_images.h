#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

// Pictures of barcodes for the tests of the photo reader: drawn with zxing-cpp's writer on white
// and spoiled the way phone photos of covers are.
namespace test::barcode_images {

enum class Kind { ean13, ean8, code128 };

// One barcode, `module_px` pixels per bar module, with its quiet zone.
QImage code(Kind kind, const QString& text, int module_px = 3);
// An EAN-13 with a five-digit price add-on printed beside it, as on book covers.
QImage ean13_with_price(const QString& ean13, const QString& price, int module_px = 3);
// The codes side by side on a white cover of `size`, with room around them.
QImage cover(const QList<QImage>& codes, QSize size = QSize(1000, 700));

QImage turned(const QImage& image, double degrees);
QImage shrunk(const QImage& image, double factor);
QImage blurred(const QImage& image);
// Grey noise of up to ±`amount` per pixel, repeatable for a seed.
QImage noisy(const QImage& image, int amount, std::uint32_t seed);
// Values squeezed into 90..170.
QImage low_contrast(const QImage& image);

} // namespace test::barcode_images
