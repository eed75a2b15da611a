/*
 * Tests the reading of an ISBN from a photo of a book cover, with pictures drawn at run time.
 * Helpers draw the barcodes, place them on a cover and then turn, shrink, blur or add noise to it,
 * and the reader must return the ISBN or nothing. A separate test checks pixel by pixel the
 * variants of a photo that candidate_images() produces. The last tests cover large photos and go
 * through files, including one that is not an image and one that does not exist.
 */
#include "platform/barcode.h"
#include "support/barcode_images.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace test::barcode_images;
using platform::barcode::isbn_in_image;

namespace {

const QString isbn_978 = QStringLiteral("9789750719387");
const QString isbn_979 = QStringLiteral("9798602405316");
// A well-formed EAN-13 that is no ISBN, since it starts with neither 978 nor 979.
const QString price_ean = QStringLiteral("5901234123457");

} // namespace

class TestBarcode : public QObject {
    Q_OBJECT

private slots:
    void finds_the_isbn_and_passes_over_the_rest_data();
    void finds_the_isbn_and_passes_over_the_rest();
    void candidates_are_grey_contrast_and_two_levels_data();
    void candidates_are_grey_contrast_and_two_levels();
    void a_twelve_megapixel_photo_is_read();
    void a_forty_megapixel_photo_file_is_read();
    void a_file_that_is_no_image_gives_nothing();
};

// The expected value is empty wherever no ISBN may be reported. The Code 128 row carries the very
// digits of an ISBN, so it shows that the kind of barcode counts and not just the number.
void TestBarcode::finds_the_isbn_and_passes_over_the_rest_data() {
    QTest::addColumn<QImage>("photo");
    QTest::addColumn<QString>("isbn");
    const QImage isbn = code(Kind::ean13, isbn_978);
    QTest::newRow("978 upright") << cover({isbn}) << isbn_978;
    QTest::newRow("979 accepted") << cover({code(Kind::ean13, isbn_979)}) << isbn_979;
    QTest::newRow("turned 90 degrees") << turned(cover({isbn}), 90) << isbn_978;
    QTest::newRow("upside down") << turned(cover({isbn}), 180) << isbn_978;
    QTest::newRow("tilted a few degrees") << turned(cover({isbn}), 4) << isbn_978;
    QTest::newRow("price add-on beside") << cover({ean13_with_price(isbn_978, "51500")}) << isbn_978;
    QTest::newRow("979 with price add-on") << cover({ean13_with_price(isbn_979, "50995")}) << isbn_979;
    QTest::newRow("price EAN-13 before the ISBN")
        << cover({code(Kind::ean13, price_ean), isbn}, {1400, 600}) << isbn_978;
    // Drawn with a module of 4 and then halved, so about 2 pixels remain for the narrowest bar.
    QTest::newRow("shrunk") << shrunk(cover({code(Kind::ean13, isbn_978, 4)}), 0.5) << isbn_978;
    QTest::newRow("blurred") << blurred(cover({code(Kind::ean13, isbn_978, 4)})) << isbn_978;
    QTest::newRow("noisy") << noisy(cover({isbn}), 40, 7) << isbn_978;
    QTest::newRow("low contrast") << low_contrast(cover({isbn})) << isbn_978;
    QTest::newRow("non-ISBN EAN-13 only") << cover({code(Kind::ean13, price_ean)}) << QString();
    QTest::newRow("EAN-8 only") << cover({code(Kind::ean8, "96385074")}) << QString();
    QTest::newRow("Code 128 holding ISBN digits") << cover({code(Kind::code128, isbn_978)}) << QString();
    QTest::newRow("blank paper") << cover({}) << QString();
    QTest::newRow("null image") << QImage() << QString();
}

void TestBarcode::finds_the_isbn_and_passes_over_the_rest() {
    QFETCH(QImage, photo);
    QFETCH(QString, isbn);
    // value_or() turns "nothing found" into an empty string, so one comparison serves both the
    // pictures with an ISBN and those without.
    QCOMPARE(isbn_in_image(photo).value_or(QString()), isbn);
}

void TestBarcode::candidates_are_grey_contrast_and_two_levels_data() {
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    QTest::addColumn<QList<int>>("grey");     // left, right
    // Contrast is raised on the colour channels before the change to grey. For red and green the
    // mean is 113, so 255 goes to 326 and clips to 255, and 0 goes to -56 and clips to 0; the
    // greys stay 76 and 150. Raised on the greys themselves, they would move to about 57 and 169.
    QTest::addColumn<QList<int>>("contrast"); // left, right
    QTest::addColumn<QList<int>>("levels");   // left, right
    // Mean 110: each value moves 1.5 times as far from it.
    QTest::newRow("greys about their mean")
        << QColor(60, 60, 60) << QColor(160, 160, 160) << QList<int>{60, 160} << QList<int>{35, 185}
        << QList<int>{0, 255};
    // BT.601 luma (not Qt's own weights): red 76, green 150; full channels clip and stay.
    QTest::newRow("red and green") << QColor(255, 0, 0) << QColor(0, 255, 0) << QList<int>{76, 150}
                                   << QList<int>{76, 150} << QList<int>{0, 255};
    // 100 is black, 101 white.
    QTest::newRow("threshold edge") << QColor(100, 100, 100) << QColor(101, 101, 101) << QList<int>{100, 101}
                                    << QList<int>{100, 101} << QList<int>{0, 255};
}

void TestBarcode::candidates_are_grey_contrast_and_two_levels() {
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    QFETCH(QList<int>, grey);
    QFETCH(QList<int>, contrast);
    QFETCH(QList<int>, levels);
    QImage photo(2, 1, QImage::Format_RGB32);
    photo.setPixelColor(0, 0, left);
    photo.setPixelColor(1, 0, right);
    const QList<QImage> candidates = platform::barcode::candidate_images(photo);
    // The untouched photo comes first, followed by the grey, contrast and two-level variants; the
    // indexes below rely on that order. value() gives a null image if the list is too short, so
    // the test fails on a comparison and not on an index out of range.
    QCOMPARE(candidates.value(0), photo);
    // qGray() weighs the channels differently from BT.601. It returns the exact value here because
    // a pixel with three equal channels keeps that value under any weights.
    const auto values = [](const QImage& image) {
        return QList<int>{qGray(image.pixel(0, 0)), qGray(image.pixel(1, 0))};
    };
    QCOMPARE(values(candidates.value(1)), grey);
    QCOMPARE(values(candidates.value(2)), contrast);
    QCOMPARE(values(candidates.value(3)), levels);
}

void TestBarcode::a_twelve_megapixel_photo_is_read() {
    // A phone photo: the barcode a small part of a large, noisy, slightly turned picture.
    const QImage barcode = noisy(turned(code(Kind::ean13, isbn_978, 8), 3), 25, 11);
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(QColor(120, 90, 60));
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // photo is read.
    QPainter(&photo).drawImage(2300, 1900, barcode);
    QCOMPARE(isbn_in_image(photo).value_or(QString()), isbn_978);
}

void TestBarcode::a_forty_megapixel_photo_file_is_read() {
    // 8000 x 5000 in colour, as today's phones take them: decoded whole it would need 160 MB,
    // more than the image library allows one picture. Mostly white, so the file stays small.
    QImage photo(8000, 5000, QImage::Format_RGB888);
    photo.fill(Qt::white);
    // With a module of 16, a picture decoded at a quarter of its size would still have 4 pixels
    // for the narrowest bar.
    QPainter(&photo).drawImage(3000, 2000, code(Kind::ean13, isbn_978, 16));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("telefon.jpg"));
    QVERIFY(photo.save(path, "JPEG", 90));
    // Frees the 120 MB of pixels (8000 x 5000 x 3 bytes) before the file is read, so both copies
    // are not in memory together.
    photo = QImage();
    QCOMPARE(platform::barcode::isbn_in_file(path).value_or(QString()), isbn_978);
}

// A .jpg name on plain text and a path with no file behind it must both give an empty result, not
// an exception.
void TestBarcode::a_file_that_is_no_image_gives_nothing() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("kapak.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Bu bir fotoğraf değil.\n");
    // Closing writes the buffered text to disk, so the reader meets the text and not an empty
    // file.
    file.close();
    QVERIFY(!platform::barcode::isbn_in_file(file.fileName()));
    QVERIFY(!platform::barcode::isbn_in_file(folder.filePath(QStringLiteral("yok.png"))));
}

QTEST_MAIN(TestBarcode)
#include "tst_barcode.moc"
