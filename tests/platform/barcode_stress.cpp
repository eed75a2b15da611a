// Built on request (`cmake --build build --target barcode_stress`): runs the photo reader over
// thousands of generated, spoiled barcode pictures in this very process, where a failed
// assertion of the decoder would abort it. Prints what it read; exits 1 when it ever answered
// something that is not the ISBN of the picture.
#include "platform/barcode.h"
#include "support/barcode_images.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdio>

using namespace test::barcode_images;

namespace {

const QStringList isbns = {QStringLiteral("9789750719387"), QStringLiteral("9798602405316"),
                           QStringLiteral("9780441013593")};

struct Picture {
    QImage image;
    QString isbn; // empty when the picture holds none
};

Picture picture(QRandomGenerator& random) {
    const QString isbn = isbns.at(random.bounded(int(isbns.size())));
    const int module = 1 + random.bounded(5);
    switch (random.bounded(5)) {
    case 0:
        return {cover({code(Kind::ean13, isbn, module)}), isbn};
    case 1:
        return {cover({ean13_with_price(isbn, QStringLiteral("51500"), module)}, {1600, 900}), isbn};
    case 2:
        return {cover({code(Kind::ean13, QStringLiteral("5901234123457"), module),
                       code(Kind::ean13, isbn, module)},
                      {2000, 900}),
                isbn};
    case 3:
        return {cover({code(Kind::ean8, QStringLiteral("96385074"), module)}), QString()};
    default:
        return {cover({code(Kind::code128, isbn, module)}, {1600, 900}), QString()};
    }
}

QImage spoiled(QImage image, QRandomGenerator& random) {
    if (random.bounded(2))
        image = turned(image, random.bounded(4) * 90 + random.bounded(-8, 9));
    if (random.bounded(2))
        image = shrunk(image, 0.3 + random.bounded(0.7));
    if (random.bounded(3) == 0)
        image = blurred(image);
    if (random.bounded(2))
        image = noisy(image, random.bounded(80), random.generate());
    if (random.bounded(3) == 0)
        image = low_contrast(image);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
    QRandomGenerator random(2026);
    int found = 0, missed = 0, wrong = 0;
    for (int i = 0; i < count; ++i) {
        const Picture p = picture(random);
        const QString read = platform::barcode::isbn_in_image(spoiled(p.image, random)).value_or(QString());
        if (read == p.isbn)
            read.isEmpty() ? void() : void(++found);
        else if (read.isEmpty())
            ++missed;
        else
            ++wrong;
    }
    std::printf("%d pictures: %d ISBNs read, %d missed, %d wrong answers\n", count, found, missed, wrong);
    return wrong == 0 ? 0 : 1;
}
