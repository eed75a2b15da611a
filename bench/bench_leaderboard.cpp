// The reading game's leaderboard at school scale, through the window the librarian uses:
//   bench_leaderboard [--scale N] [--runs N] [--shots DIR]
// Prints medians of: the board filled when its menu row is chosen (from the click to the 50
// rows on screen) and its refresh button. With --shots it also writes a screenshot of the page
// into DIR; run it under a display (xvfb-run) for a real window.
#include "bench_common.h"
#include "school_seed.h"

#include "app/shell/ana_pencere.h"
#include "bench_window.h"
#include "db/database_manager.h"
#include "ready_school.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using bench::option;
using bench::settle;

namespace {

// `before` (when given) runs untimed ahead of each timed `action`.
double median_ms(int runs, const std::function<void()>& before, const std::function<void()>& action) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (before)
            before();
        settle();
        QElapsedTimer clock;
        clock.start();
        action();
        settle();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char** argv) {
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    const int scale = bench::count_option(argc, argv, "--scale", 1);
    const QString shots = option(argc, argv, "--shots");
    const int runs = bench::count_option(argc, argv, "--runs", 9);
    const bench::ReadySchool school(scale);
    DatabaseManager& db = school.db();

    AnaPencere window(db);
    bench::show_window(window);
    const int leaderboard_row = 8;
    const double open = median_ms(
        runs, [&] { window.menu_list->setCurrentRow(0); },
        [&] { window.menu_list->setCurrentRow(leaderboard_row); });
    const double refresh = median_ms(runs, {}, [&] { window.islem_liderlik_guncelle(); });

    std::printf("Leaderboard, scale x%d, %d rows (medians of %d runs)\n", scale,
                window.liderlik_tablo->rowCount(), runs);
    std::printf("%-40s %10.3f ms\n", "leaderboard_open_from_menu", open);
    std::printf("%-40s %10.3f ms\n", "leaderboard_refresh", refresh);
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        const QString path = QDir(shots).filePath(QStringLiteral("liderlik_tablosu.png"));
        window.grab().save(path);
        std::printf("screenshot %s\n", qPrintable(path));
    }
    window.hide();
    return 0;
}
