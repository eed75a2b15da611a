// How the desk's result tables take the whole catalogue (20,000 copies at school scale):
//   bench_tables [--scale N]
// For the book table and for the book list with its tick column, prints the median time of a
// fill and the median of the longest stretch the window goes without handling events during a
// fill (what a librarian feels as a frozen window), and how long the first events after it take
// (the columns fitted and the table painted). After the first, each fill replaces the rows of
// the one before.
#include "bench_common.h"
#include "school_seed.h"

#include "db/database_manager.h"
#include "pages/result_table.h"
#include "platform/free_memory_policy.h"
#include "services/book_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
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

// Fills the table five times over and prints the medians under `name`.
void measure_fills(const char* name, QTableWidget* table, const sql::Rows& rows) {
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
    std::vector<double> first_events;
    for (int run = 0; run < 5; ++run) {
        longest = 0;
        clock.start();
        last_pump = 0;
        result_table::fill(table, rows);
        longest = std::max(longest, clock.nsecsElapsed() - last_pump);
        totals.push_back(double(clock.nsecsElapsed()) / 1e6);
        stretches.push_back(double(longest) / 1e6);
        // The columns are fitted and the table painted at the first events after the fill.
        clock.start();
        QApplication::processEvents();
        first_events.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    result_table::set_event_pump({});
    std::printf("%-34s %10.3f ms\n", (std::string(name) + "_fill_total").c_str(), median(totals));
    std::printf("%-34s %10.3f ms\n", (std::string(name) + "_fill_longest_unresponsive").c_str(),
                median(stretches));
    std::printf("%-34s %10.3f ms\n", (std::string(name) + "_first_events_after_fill").c_str(),
                median(first_events));
}

} // namespace

int main(int argc, char** argv) {
    // As the program does, so the stretches measured are the ones a librarian meets.
    platform::free_memory_without_deferred_merging();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int scale = scale_from(argc, argv);
    QTemporaryDir dir;
    const std::unique_ptr<DatabaseManager> database = bench::open_school_database(dir.path());
    DatabaseManager& db = *database;
    bench::seed_school(db, scale);
    const auto rows = BookService(db).list_all_books().extra.value(QStringLiteral("data")).value<sql::Rows>();

    const QStringList columns{QStringLiteral("ID"),    QStringLiteral("ISBN"), QStringLiteral("Ad"),
                              QStringLiteral("Yazar"), QStringLiteral("Raf"),  QStringLiteral("Durum"),
                              QStringLiteral("Kapak")};
    std::printf("Result tables, scale x%d, %lld rows (medians)\n", scale,
                static_cast<long long>(rows.size()));
    // One table at a time, as on the desk.
    std::unique_ptr<QTableWidget> table(result_table::create(columns, QStringLiteral("Kitap listesi")));
    measure_fills("table", table.get(), rows);
    table.reset(
        result_table::create(QStringList{QStringLiteral("Seç")} + columns, QStringLiteral("Kitap listesi")));
    measure_fills("ticked_table", table.get(), rows);
    return 0;
}
