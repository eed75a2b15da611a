// The book page at school scale (20,000 copies), through the window the librarian uses:
//   bench_book_page [--scale N] [--runs N] [--shots DIR]
// Prints medians of: the page opened with the whole catalogue listed (from the menu click to a
// filled table with its tick column), the longest stretch without handling events in it, a title
// search typed into the live search, and a save of a copy with its 39 siblings synchronised.
// With --shots it also writes screenshots of the page (duty mode, administrator mode with a
// cover, the full list) into DIR; run it under a display (xvfb-run) for real windows.
#include "bench_common.h"
#include "bench_window.h"
#include "ready_school.h"
#include "school_seed.h"

#include "app/shell/ana_pencere.h"
#include "db/database_manager.h"
#include "platform/free_memory_policy.h"
#include "services/book_service.h"
#include "support/local_http_server.h"
#include "support/raw_sql.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using bench::median;
using bench::option;
using bench::settle;
using bench::shoot;

namespace {

constexpr int copies_of_one_isbn = 40;
const QString synced_isbn = QStringLiteral("9789750000040");

// Runs `action` and answers its time and the longest stretch it went without handling events,
// the settling of what it left pending included: a 10 ms timer notes every turn of the event
// loop, so a long event handled inside one of the fill's own turns counts too.
std::pair<double, double> timed_with_stretch(const std::function<void()>& action) {
    const bench::StretchTiming timing = bench::timed_with_event_turns(
        [&] {
            action();
            settle();
        },
        10);
    return {timing.ms, timing.longest_stretch_ms};
}

void add_copies_of_one_isbn(DatabaseManager& db) {
    BookService books(db);
    for (int i = 0; i < copies_of_one_isbn; ++i)
        books.save_book(std::nullopt, QStringLiteral("ESIT%1").arg(i, 3, 10, QChar(u'0')), synced_isbn,
                        QStringLiteral("Eşit Kopyalar"), QStringLiteral("Yazar"), QStringLiteral("Yayınevi"),
                        QStringLiteral("2020"), QStringLiteral("Roman"), QString(), QStringLiteral("200"),
                        QStringLiteral("Türkçe"), QStringLiteral("R-%1").arg(i % 5), QVariant(),
                        QStringLiteral("SLV"));
}

QByteArray cover_png() {
    QImage image(300, 450, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 450);
    gradient.setColorAt(0, QColor(QStringLiteral("#1d3557")));
    gradient.setColorAt(1, QColor(QStringLiteral("#457b9d")));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 26, QFont::Bold));
    painter.drawText(image.rect().adjusted(20, 40, -20, -200), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Eşit Kopyalar"));
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

void take_screenshots(AnaPencere& window, DatabaseManager& db, const QString& folder) {
    QDir().mkpath(folder);
    test::LocalHttpServer server;
    server.route(QStringLiteral("/kapak.png"), {200, "image/png", cover_png()});
    test::raw_conn(db).execute(QStringLiteral("UPDATE Kitaplar SET kapak_url = ? WHERE kitap_id = 'ESIT000'"),
                               {server.url(QStringLiteral("/kapak.png"))});
    test::raw_conn(db).commit();

    window.kitap_id_giris->setText(QStringLiteral("ESIT001"));
    window.islem_kitap_bul();
    shoot(window, folder, QStringLiteral("kitap_sayfasi_nobetci.png"));

    window.yetki_seviyesi = QStringLiteral("ADMIN");
    window.ui_kisitlamalarini_uygula();
    window.islem_temizle_kitap_formu(false, false);
    window.kitap_id_giris->setText(QStringLiteral("ESIT000"));
    window.islem_kitap_bul();
    QElapsedTimer wait;
    wait.start();
    while (window.kapak_resmi_etiketi->pixmap().isNull() && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    shoot(window, folder, QStringLiteral("kitap_sayfasi_yonetici_kapak.png"));

    window.islem_temizle_kitap_formu(false, false);
    window.kitap_arama_ad_giris->clear();
    window.islem_kitap_listele();
    shoot(window, folder, QStringLiteral("kitap_sayfasi_tum_liste.png"));
}

} // namespace

int main(int argc, char** argv) {
    // As the program does, so the stretches measured are the ones a librarian meets.
    platform::free_memory_without_deferred_merging();
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    const int scale = bench::count_option(argc, argv, "--scale", 1);
    const QString shots = option(argc, argv, "--shots");
    const int runs = bench::count_option(argc, argv, "--runs", 5);
    const bench::ReadySchool ready(scale);
    DatabaseManager& db = ready.db();
    const bench::SeededSchool& school = ready.seeded();
    add_copies_of_one_isbn(db);

    AnaPencere window(db);
    bench::show_window(window, {1400, 900});

    std::vector<double> opens, stretches, searches, saves;
    for (int run = 0; run < runs; ++run) {
        window.menu_list->setCurrentRow(0);
        window.populate_table(window.kitap_listesi_tablo, {});
        settle();
        const auto [open_ms, stretch_ms] = timed_with_stretch([&] {
            window.menu_list->setCurrentRow(1);
            window.islem_kitap_listele();
        });
        opens.push_back(open_ms);
        stretches.push_back(stretch_ms);
        searches.push_back(timed_with_stretch([&] {
                               window.kitap_arama_ad_giris->setText(school.sample_title_word);
                           }).first);
        window.kitap_arama_ad_giris->clear();
    }

    BookService books(db);
    for (int run = 0; run < runs; ++run) {
        const QString author = QStringLiteral("Yazar %1").arg(run);
        QElapsedTimer clock;
        clock.start();
        const ServiceResult result = books.save_book(
            QStringLiteral("ESIT000"), QStringLiteral("ESIT000"), synced_isbn,
            QStringLiteral("Eşit Kopyalar"), author, QStringLiteral("Yayınevi"), QStringLiteral("2020"),
            QStringLiteral("Roman"), QString(), QStringLiteral("200"), QStringLiteral("Türkçe"),
            QStringLiteral("R-0"), QVariant(), QStringLiteral("SLV"), true);
        saves.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (result.extra.value(QStringLiteral("synced_copy_count")).toLongLong() != copies_of_one_isbn - 1)
            std::printf("warning: the save synchronised %lld copies\n",
                        result.extra.value(QStringLiteral("synced_copy_count")).toLongLong());
    }

    std::printf("Book page, scale x%d, %d copies listed (medians of %d runs)\n", scale,
                window.kitap_listesi_tablo->rowCount(), runs);
    std::printf("%-40s %10.3f ms\n", "book_page_open_with_full_list", median(opens));
    std::printf("%-40s %10.3f ms\n", "book_page_open_longest_unresponsive", median(stretches));
    std::printf("%-40s %10.3f ms\n", "book_page_title_search", median(searches));
    std::printf("%-40s %10.3f ms\n", "save_with_sync_of_40_copies", median(saves));

    if (!shots.isEmpty())
        take_screenshots(window, db, shots);
    window.hide();
    return 0;
}
