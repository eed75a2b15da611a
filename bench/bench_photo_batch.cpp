// The photo batch at school scale, without the network:
//   bench_photo_batch <path of selvor_barcode_reader> [--scale N] [--photos N] [--shots DIR]
// Seeds a school, writes N phone-sized cover photos (default 100), answers every lookup from a
// local server and prints: the worker's run over the photos (each read in the barcode helper,
// each ISBN looked up) with the longest stretch the window's event loop went without turning,
// the review dialog filled with the rows, and the adding of every proposed copy. With --shots it
// also saves the review dialog and the serial scanning dialog into DIR.
#include "bench_common.h"
#include "school_seed.h"

#include "app/intake/bulk_image_processor.h"
#include "app/intake/serial_scan_dialog.h"
#include "app/intake/toplu_onay_dialog.h"
#include "db/database_manager.h"
#include "support/barcode_images.h"
#include "support/local_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// ISBN 978-975-<number> with its check digit.
QString isbn_of(int number) {
    const QString body = QStringLiteral("978975") + QString::number(number).rightJustified(6, u'0');
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += body.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return body + QString::number((10 - sum % 10) % 10);
}

QStringList write_photos(const QString& folder, const QStringList& isbns) {
    using namespace test::barcode_images;
    QStringList paths;
    for (const QString& isbn : isbns) {
        const QString path = QDir(folder).filePath(isbn + QStringLiteral(".jpg"));
        noisy(cover({code(Kind::ean13, isbn, 4)}, QSize(1600, 1200)), 12, 7).save(path, "JPG", 90);
        paths << path;
    }
    return paths;
}

// The Open Library books endpoint's answer for every ISBN of the batch.
QByteArray books_answer(const QStringList& isbns) {
    QJsonObject books;
    for (const QString& isbn : isbns)
        books.insert(
            QStringLiteral("ISBN:") + isbn,
            QJsonObject{{QStringLiteral("title"), QString(QStringLiteral("Deneme Kitabı ") + isbn.right(4))},
                        {QStringLiteral("authors"),
                         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Yazar")}}}}});
    return QJsonDocument(books).toJson(QJsonDocument::Compact);
}

struct BatchRun {
    double ms = 0;
    double longest_stretch_ms = 0;
    QList<intake::BulkReviewRow> rows;
};

// Runs the worker while the event loop turns, noting the longest gap between two turns.
BatchRun run_batch(const QString& reader, const QStringList& photos, const QString& host,
                   InventoryNumbers numbering) {
    BatchRun run;
    BulkImageProcessor worker(
        reader, photos, {QString(), nullptr, catalogue::PublicBookServices({host, host, host})}, numbering);
    QEventLoop loop;
    QObject::connect(&worker, &BulkImageProcessor::processingFinished, &loop,
                     [&](const QList<intake::BulkReviewRow>& rows) {
                         run.rows = rows;
                         loop.quit();
                     });
    QObject::connect(&worker, &BulkImageProcessor::processingError, &loop, &QEventLoop::quit);
    const bench::StretchTiming timing = bench::timed_with_event_turns(
        [&] {
            worker.start();
            loop.exec();
        },
        5);
    run.ms = timing.ms;
    run.longest_stretch_ms = timing.longest_stretch_ms;
    worker.wait();
    return run;
}

void approve_all(QList<intake::BulkReviewRow>& rows) {
    for (intake::BulkReviewRow& row : rows)
        row.raf_no = QStringLiteral("A-1");
}

void shoot_dialogs(QList<intake::BulkReviewRow> rows, const QString& folder) {
    rows.insert(1, intake::unread_photo_row(QStringLiteral("IMG_2041.jpg")));
    rows.insert(
        3, intake::unknown_isbn_photo_row(QStringLiteral("IMG_2043.jpg"), QStringLiteral("9786050000007")));
    TopluOnayDialog review(rows, nullptr);
    review.show();
    bench::shoot(review, folder, QStringLiteral("intake_review_dialog.png"));
    SerialScanDialog scanning(nullptr);
    scanning.show();
    for (const QString& code : {QStringLiteral("9789750719387"), QStringLiteral("9780441013593"),
                                QStringLiteral("9789750719387"), QStringLiteral("9786053609421")}) {
        scanning.isbn_input->setText(code);
        scanning.on_barcode_scanned();
    }
    bench::shoot(scanning, folder, QStringLiteral("intake_serial_scan_dialog.png"));
}

} // namespace

int main(int argc, char** argv) {
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: bench_photo_batch <selvor_barcode_reader> [--scale N] [--photos N] [--shots DIR]\n");
        return 2;
    }
    const QString reader = QString::fromLocal8Bit(argv[1]);
    const int photo_count = bench::count_option(argc, argv, "--photos", 100);
    QTemporaryDir folder;
    auto db = bench::open_school_database(folder.path());
    const bench::SeededSchool school = bench::seed_school(*db, bench::count_option(argc, argv, "--scale", 1));
    std::printf("seeded school: %d copies\n", school.copies);

    QStringList isbns;
    for (int i = 0; i < photo_count; ++i)
        isbns << isbn_of(i + 1);
    const QStringList photos = write_photos(folder.path(), isbns);
    test::LocalHttpServer server;
    server.route(QStringLiteral("/api/books"), {200, "application/json", books_answer(isbns)});
    server.route(QStringLiteral("/search.json"), {200, "application/json", R"({"docs":[]})"});
    server.route(QStringLiteral("/books/v1/volumes"), {200, "application/json", R"({"totalItems":0})"});

    BatchRun run = run_batch(reader, photos, server.url(QString()),
                             InventoryNumbers::first_free(*db, QStringLiteral("SLV")));
    qsizetype found = 0;
    for (const intake::BulkReviewRow& row : run.rows)
        found += row.durum == intake::DURUM_BASARILI;
    std::printf(
        "photo batch of %d photos: %.0f ms (%lld books found), longest stretch without events %.1f ms\n",
        photo_count, run.ms, static_cast<long long>(found), run.longest_stretch_ms);

    QElapsedTimer clock;
    clock.start();
    {
        TopluOnayDialog review(run.rows, nullptr);
        review.show();
        bench::settle();
    }
    std::printf("review dialog with %lld rows shown: %.1f ms\n", static_cast<long long>(run.rows.size()),
                double(clock.nsecsElapsed()) / 1e6);

    approve_all(run.rows);
    clock.restart();
    const int added = intake::add_reviewed_copies(*db, run.rows).added;
    std::printf("%d approved copies added: %.1f ms\n", added, double(clock.nsecsElapsed()) / 1e6);

    if (const QString shots = bench::option(argc, argv, "--shots"); !shots.isEmpty())
        shoot_dialogs(run.rows.mid(0, 6), shots);
    return 0;
}
