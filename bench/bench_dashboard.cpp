// The home page and the statistics page at school scale, through the window:
//   bench_dashboard [--scale N] [--runs N] [--shots DIR]
// Prints medians of the whole home-page refresh (as every desk action runs it), of each of its
// database reads apart, of a lending and a return at the desk with the refreshes that follow each
// (the longest stretch without events too), and of redrawing the statistics page's four charts (with
// the longest stretch without event handling until they are on screen) and of each of its reads. With
// --shots it also writes screenshots of both pages and of the charts' summary into DIR; run it under a
// display (xvfb-run) for real windows.
#include "answering_prompter.h"
#include "bench_common.h"
#include "bench_window.h"
#include "desk_actions.h"
#include "ready_school.h"
#include "school_seed.h"

#include "app/charts/chart_summary_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/read_worker.h"
#include "db/database_manager.h"
#include "support/raw_sql.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using bench::median_ms;
using bench::option;
using bench::settle;
using bench::shoot;

namespace {

// Medians of one desk action's whole time and of its longest stretch without events.
struct DeskRound {
    std::vector<double> ms;
    std::vector<double> longest;
    void print(const char* name) const {
        std::printf("%-22s %8.2f ms, longest stretch without events %.2f ms\n", name, bench::median(ms),
                    bench::median(longest));
    }
};

// Runs `action`, then lets the window turn long enough for every delayed refresh after it (the
// leaderboard's comes 100 ms after the action), noting the stretches between turns.
void time_with_refreshes(DeskRound& round, const std::function<void()>& action) {
    const bench::StretchTiming timing = bench::timed_with_event_turns(
        [&] {
            action();
            QEventLoop wait;
            QTimer::singleShot(250, &wait, &QEventLoop::quit);
            wait.exec();
        },
        1);
    round.ms.push_back(timing.ms);
    round.longest.push_back(timing.longest_stretch_ms);
}

// Lends a shelf copy to a free student and takes it back, both at the desk as a librarian does,
// `runs` times. Exits when the desk refuses: then the timing would not be a lending's.
void time_desk_rounds(AnaPencere& window, DatabaseManager& db, int runs) {
    auto prompts = std::make_shared<bench::AnsweringPrompter>();
    ScopedPrompter scoped_prompts(prompts);
    bench::DeskActions picks(db);
    window.menu_list->setCurrentRow(0);
    settle();
    DeskRound lending;
    DeskRound giving_back;
    for (int run = 0; run < runs; ++run) {
        const QString copy = picks.next_copy();
        window.odunc_ogrenci_no_giris->setText(picks.next_borrower().okul_no);
        window.odunc_kitap_id_giris->setText(copy);
        time_with_refreshes(lending, [&] { window.islem_odunc_ver(); });
        if (!window.odunc_kitap_id_giris->text().isEmpty()) {
            std::printf("the desk did not lend %s\n", qPrintable(copy));
            std::exit(1);
        }
        window.odunc_kitap_id_giris->setText(copy);
        time_with_refreshes(giving_back, [&] { window.islem_iade_al(); });
        if (!window.odunc_kitap_id_giris->text().isEmpty()) {
            std::printf("the desk did not take back %s\n", qPrintable(copy));
            std::exit(1);
        }
    }
    lending.print("lending and refreshes");
    giving_back.print("return and refreshes");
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

    std::printf("scale %d\n", scale);
    std::printf("dashboard refresh      %8.2f ms\n",
                median_ms(runs, [&] { window.islem_dashboard_guncelle(); }));
    std::printf("  counters             %8.2f ms\n", median_ms(runs, [&] { db.get_dashboard_stats(); }));
    std::printf("    copies             %8.2f ms\n", median_ms(runs, [&] { db.get_total_books(); }));
    std::printf("    students           %8.2f ms\n", median_ms(runs, [&] { db.get_total_students(); }));
    std::printf("    overdue            %8.2f ms\n", median_ms(runs, [&] { db.get_overdue_count(); }));
    std::printf("    due today          %8.2f ms\n", median_ms(runs, [&] { db.get_books_due_today(); }));
    std::printf("  cash box             %8.2f ms\n", median_ms(runs, [&] { db.get_toplam_kasa_ozeti(); }));
    std::printf("  running fines        %8.2f ms\n",
                median_ms(runs, [&] { db.get_toplam_canli_kasa_bekleyen(); }));
    std::printf("  recent transactions  %8.2f ms\n", median_ms(runs, [&] { db.get_recent_transactions(); }));
    std::printf("leaderboard read       %8.2f ms\n", median_ms(runs, [&] { db.get_liderlik_tablosu(50); }));
    std::printf("leaderboard refresh    %8.2f ms\n",
                median_ms(runs, [&] { window.islem_liderlik_guncelle(); }));
    time_desk_rounds(window, db, runs);
    window.menu_list->setCurrentRow(9);
    settle();
    // From the press to the new charts on screen: the rows are read on the chart worker.
    const bench::StretchTiming charts = bench::stretch_of_runs(runs, [&] {
        window.grafikleri_ciz();
        bench::wait_until(
            [&] { return !window.chart_reads->waiting() && window.grafik_durum_label->text().isEmpty(); });
        settle();
    });
    std::printf("statistics page        %8.2f ms, longest stretch without events %.1f ms\n", charts.ms,
                charts.longest_stretch_ms);

    std::printf("  classes              %8.2f ms\n", median_ms(runs, [&] { db.get_stats_by_class(); }));
    std::printf("  months               %8.2f ms\n",
                median_ms(runs, [&] { db.get_monthly_reading_trend(); }));
    std::printf("  categories           %8.2f ms\n",
                median_ms(runs, [&] { db.get_category_distribution(); }));
    std::printf("  most read            %8.2f ms\n", median_ms(runs, [&] { db.get_most_read_books(10); }));

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        shoot(window, shots, QStringLiteral("istatistik_sayfasi.png"));
        ChartSummaryDialog summary(services::charts::SummaryData::read(test::raw_conn(db)), &window);
        summary.show();
        settle();
        summary.grab().save(QDir(shots).filePath(QStringLiteral("grafik_ozeti.png")));
        summary.close();
        window.menu_list->setCurrentRow(0);
        shoot(window, shots, QStringLiteral("anasayfa.png"));
    }
    return 0;
}
