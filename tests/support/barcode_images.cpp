/*
 * Draws barcode pictures and spoils them in stages. code() turns the writer's bit matrix into
 * bars, and ean13_with_price() widens that picture and paints an add-on encoded here by hand.
 * cover() lays finished pictures on paper, and the remaining functions each return a changed
 * image, so effects can be chained in any order. Nothing is shared between calls, and noise
 * depends only on its seed and the image.
 */
#include "support/barcode_images.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

#include <algorithm>

namespace test::barcode_images {

namespace {

// Seven modules per digit, indexed by the digit, with 1 for a bar. Each g_codes entry is the
// l_codes entry complemented and reversed: 0001101 gives 1110010, then 0100111.
const char* const l_codes[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const g_codes[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const add_on_parities[] = {"GGLLL", "GLGLL", "GLLGL", "GLLLG", "LGGLL",
                                       "LLGGL", "LLLGG", "LGLGL", "LGLLG", "LLGLG"};

ZXing::BarcodeFormat format_of(Kind kind) {
    switch (kind) {
    case Kind::ean13:
        return ZXing::BarcodeFormat::EAN13;
    case Kind::ean8:
        return ZXing::BarcodeFormat::EAN8;
    case Kind::code128:
        break;
    }
    return ZXing::BarcodeFormat::Code128;
}

// The modules of a five-digit add-on: start guard, digits in the parity the checksum picks.
QString add_on_modules(const QString& price) {
    // The price needs at least five decimal digits, because digitValue() indexes the tables
    // directly. For 52495 the sum is 15 + 18 + 12 + 81 + 15 = 141, so entry 1, GLGLL, is picked.
    int sum = 0;
    for (int i = 0; i < 5; ++i)
        sum += price[i].digitValue() * (i % 2 == 0 ? 3 : 9);
    const char* parity = add_on_parities[sum % 10];
    // The result has 48 modules: 5 for the guard, 35 for the digits and 8 for the four separators.
    QString modules = QStringLiteral("01011");
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            modules += QStringLiteral("01");
        const int digit = price[i].digitValue();
        modules += QString::fromLatin1(parity[i] == 'L' ? l_codes[digit] : g_codes[digit]);
    }
    return modules;
}

QImage grey_copy(const QImage& image) {
    // One byte per pixel lets the callers index a scan line by x.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

QImage code(Kind kind, const QString& text, int module_px) {
    const ZXing::BitMatrix bits =
        ZXing::MultiFormatWriter(format_of(kind)).setMargin(10).encode(text.toStdString(), 0, 60);
    // Width 0 above asks for the narrowest matrix, so scaling happens only here. At 3 pixels per
    // module the picture is 90 pixels high.
    QImage image(bits.width() * module_px, 60 * module_px / 2, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    for (int x = 0; x < bits.width(); ++x)
        if (bits.get(x, bits.height() / 2))
            painter.fillRect(x * module_px, 0, module_px, image.height(), Qt::black);
    return image;
}

QImage ean13_with_price(const QString& ean13, const QString& price, int module_px) {
    const QImage main = code(Kind::ean13, ean13, module_px);
    const QString modules = add_on_modules(price);
    const int gap = 9 * module_px;
    // At 3 pixels per module this adds 27 + 58 * 3 = 201 pixels. The add-on starts 3 pixels inside
    // the main picture's right edge and takes 144, leaving 60 white pixels after it.
    QImage image(main.width() + gap + (modules.size() + 10) * module_px, main.height(),
                 QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.drawImage(0, 0, main);
    // The add-on's bars start lower, where its digits are printed above them on a cover.
    const int left = main.width() - 10 * module_px + gap;
    for (int i = 0; i < modules.size(); ++i)
        if (modules[i] == u'1')
            painter.fillRect(left + i * module_px, main.height() / 6, module_px, main.height() * 5 / 6,
                             Qt::black);
    return image;
}

QImage cover(const QList<QImage>& codes, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(250, 248, 240));
    QPainter painter(&image);
    int width = 0;
    for (const QImage& c : codes)
        width += c.width();
    const int spacing = codes.size() > 1 ? 40 : 0;
    // Two codes 300 pixels wide on a 1000 pixel cover start at 180 and 520. Codes too wide for the
    // cover start at 0 and are cut off on the right.
    int x = std::max(0, (size.width() - width - spacing * int(codes.size() - 1)) / 2);
    for (const QImage& c : codes) {
        painter.drawImage(x, (size.height() - c.height()) / 2, c);
        x += c.width() + spacing;
    }
    return image;
}

QImage turned(const QImage& image, double degrees) {
    // The result grows to the bounding box of the turned picture.
    QImage result = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    // The corners a slight turn opens are paper, not black.
    QImage paper(result.size(), QImage::Format_RGB32);
    paper.fill(QColor(250, 248, 240));
    QPainter painter(&paper);
    painter.drawImage(0, 0, result);
    return paper;
}

QImage shrunk(const QImage& image, double factor) {
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage blurred(const QImage& image) {
    const QImage in = grey_copy(image);
    // Sums are read from `in` and written to a separate copy, so blurred pixels never feed their
    // neighbours. The outermost pixels keep their grey value, having no full 3 by 3 square.
    QImage out = in.copy();
    for (int y = 1; y + 1 < in.height(); ++y)
        for (int x = 1; x + 1 < in.width(); ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += in.constScanLine(y + dy)[x + dx];
            out.scanLine(y)[x] = uchar(sum / 9);
        }
    return out;
}

QImage noisy(const QImage& image, int amount, std::uint32_t seed) {
    QImage out = grey_copy(image);
    QRandomGenerator random(seed);
    for (int y = 0; y < out.height(); ++y) {
        uchar* row = out.scanLine(y);
        // The upper bound of bounded() is exclusive, hence the + 1. Clamping comes before the
        // cast, which would otherwise wrap 270 to 14.
        for (int x = 0; x < out.width(); ++x)
            row[x] = uchar(std::clamp(int(row[x]) + random.bounded(-amount, amount + 1), 0, 255));
    }
    return out;
}

QImage low_contrast(const QImage& image) {
    QImage out = grey_copy(image);
    for (int y = 0; y < out.height(); ++y) {
        uchar* row = out.scanLine(y);
        // Black becomes 90, 128 becomes 130 and white becomes 170.
        for (int x = 0; x < out.width(); ++x)
            row[x] = uchar(90 + row[x] * 80 / 255);
    }
    return out;
}

} // namespace test::barcode_images
