// How the desk's result table takes the whole catalogue (20,000 copies at school scale):
//   bench_tables [--scale N]
// Prints the median time of a complete fill and the median of the longest stretch the window
// goes without handling events during a fill (what a librarian feels as a frozen window).
#include "school_seed.h"

#include "db/database_manager.h"
#include "pages/result_table.h"
#include "platform/key_source.h"
#include "services/book_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int scale_from(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--scale") == 0)
            return std::atoi(argv[i + 1]);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int scale = scale_from(argc, argv);
    QTemporaryDir dir;
    DatabaseManager db(
        QDir(dir.path()).filePath(QStringLiteral("selvor.db")),
        QDir(dir.path()).filePath(QStringLiteral("yedekler")),
        std::make_shared<platform::FixedKeySource>(QString::fromUtf8(bench::seeded_school_key)));
    bench::seed_school(db, scale);
    const auto rows = BookService(db).list_all_books().extra.value(QStringLiteral("data")).value<sql::Rows>();

    QTableWidget* table = result_table::create(
        {QStringLiteral("ID"), QStringLiteral("ISBN"), QStringLiteral("Ad"), QStringLiteral("Yazar"),
         QStringLiteral("Raf"), QStringLiteral("Durum"), QStringLiteral("Kapak")},
        QStringLiteral("Kitap listesi"));
    table->resize(1200, 700);
    table->show();

    QElapsedTimer clock;
    qint64 last_pump = 0;
    qint64 longest = 0;
    result_table::set_event_pump([&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last_pump);
        QApplication::processEvents();
        last_pump = clock.nsecsElapsed();
    });
    std::vector<double> totals;
    std::vector<double> stretches;
    for (int run = 0; run < 5; ++run) {
        longest = 0;
        clock.start();
        last_pump = 0;
        result_table::fill(table, rows);
        longest = std::max(longest, clock.nsecsElapsed() - last_pump);
        totals.push_back(double(clock.nsecsElapsed()) / 1e6);
        stretches.push_back(double(longest) / 1e6);
    }
    std::printf("Result table, scale x%d, %lld rows (medians)\n", scale, static_cast<long long>(rows.size()));
    std::printf("%-34s %10.3f ms\n", "table_fill_total", median(totals));
    std::printf("%-34s %10.3f ms\n", "table_fill_longest_unresponsive", median(stretches));
    return 0;
}
