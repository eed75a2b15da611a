// The reports page's lists at school scale, through the window:
//   bench_report_lists [--scale N] [--runs N] [--shots DIR]
// Prints, for each report list, the median of reading it from the database (the report service)
// and of the whole button press until its rows are on screen (read, on the list worker for a
// list over the whole loan history, set the columns, fill the table; the summary box is answered
// at once) with the longest stretch without event handling in it. The spreadsheet reports have
// bench_exports. With --shots it writes screenshots of the reports page showing the longest lists
// into DIR; run it under a display (xvfb-run) for real windows.
#include "bench_common.h"
#include "bench_window.h"
#include "ready_school.h"
#include "school_seed.h"

#include "answering_prompter.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/read_worker.h"
#include "db/database_manager.h"
#include "services/report_service.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using bench::median_ms;
using bench::option;
using bench::settle;
using bench::shoot;

namespace {

struct ListCase {
    const char* name;
    ReportList list;
    void (AnaPencere::*handler)();
};

const ListCase lists[] = {
    {"overdue", ReportList::overdue, &AnaPencere::islem_gecikenleri_goster},
    {"fined students", ReportList::fined_students, &AnaPencere::islem_cezali_ogrencileri_listele},
    {"most read", ReportList::most_read, &AnaPencere::islem_en_cok_okunan_goster},
    {"on loan", ReportList::on_loan, &AnaPencere::islem_odunctekileri_listele},
    {"due today", ReportList::due_today, &AnaPencere::islem_bugun_iade_listele},
    {"reservations", ReportList::reservations, &AnaPencere::islem_rezervasyonlari_listele},
    {"loans per class", ReportList::loans_per_class, &AnaPencere::islem_sinif_istatistik_goster},
};

} // namespace

int main(int argc, char** argv) {
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    const int scale = bench::count_option(argc, argv, "--scale", 1);
    const QString shots = option(argc, argv, "--shots");
    const int runs = bench::count_option(argc, argv, "--runs", 9);
    const bench::ReadySchool school(scale);
    DatabaseManager& db = school.db();
    auto prompts = std::make_shared<bench::AnsweringPrompter>();
    ScopedPrompter scoped_prompts(prompts);

    AnaPencere window(db);
    bench::show_window(window);
    window.menu_list->setCurrentRow(4);
    settle();

    std::printf("scale %d\n%-18s %10s %10s %10s %8s\n", scale, "report list", "database", "button", "stretch",
                "rows");
    ReportService reports(db);
    for (const ListCase& c : lists) {
        const double read = median_ms(runs, [&] { reports.report_list(c.list); });
        // From the press to the rows on screen: a long list is read on the list worker.
        const bench::StretchTiming press = bench::stretch_of_runs(runs, [&] {
            (window.*c.handler)();
            bench::wait_until([&] { return !window.list_reads || !window.list_reads->waiting(); });
            settle();
        });
        std::printf("%-18s %7.2f ms %7.2f ms %7.1f ms %8d\n", c.name, read, press.ms,
                    press.longest_stretch_ms, window.rapor_tablo->rowCount());
    }

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        window.islem_odunctekileri_listele();
        shoot(window, shots, QStringLiteral("raporlar_oduncteki_kitaplar.png"));
        window.islem_gecikenleri_goster();
        shoot(window, shots, QStringLiteral("raporlar_gecikenler.png"));
        window.islem_cezali_ogrencileri_listele();
        shoot(window, shots, QStringLiteral("raporlar_cezali_ogrenciler.png"));
    }
    return 0;
}
