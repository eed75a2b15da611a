// The label sheet of the whole catalogue at school scale (20,000 copies, 500 pages):
//   bench_label_sheet [--scale N] [--runs N] [--shots DIR]
// Prints medians of: the sheet drawn and saved by the writer alone (its labels read in steps, as
// the command reads them), and the whole-catalogue
// command through the window from the click to its success box, with the longest stretch the
// window went without handling its events meanwhile (a 10 ms timer keeps asking), and the peak
// resident memory of each (the seeding left out). With --shots
// it saves the progress dialog into DIR; run it under xvfb-run for a real window.
#include "bench_common.h"
#include "bench_window.h"
#include "ready_school.h"
#include "school_seed.h"

#include "answering_prompter.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "closed_shell.h"
#include "db/database_manager.h"
#include "db/report_reads.h"
#include "documents/catalogue_labels.h"
#include "documents/label_sheet.h"
#include "platform/desktop_shell.h"
#include "support/raw_sql.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using bench::median;
using bench::option;

namespace {

// The whole catalogue's labels a step at a time, as the command reads them, counted.
LabelSteps counted_catalogue(DatabaseManager& db, qsizetype& count) {
    return [steps = catalogue_labels::in_steps(db), &count] {
        QList<LabelRecord> step = steps();
        count += step.size();
        return step;
    };
}

} // namespace

int main(int argc, char** argv) {
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    const int scale = bench::count_option(argc, argv, "--scale", 1);
    const int runs = bench::count_option(argc, argv, "--runs", 3);
    const QString shots = option(argc, argv, "--shots");
    const bench::ReadySchool school(scale);
    DatabaseManager& db = school.db();
    QTemporaryDir sheets; // the label folder of a run from the source tree is the working directory
    QDir::setCurrent(sheets.path());

    qsizetype labels = 0;
    bench::reset_peak_memory();
    const bench::Memory before_writer = bench::memory();
    const double writer_ms = bench::median_ms(runs, [&] {
        labels = 0;
        EtiketSihirbazi().write_in_steps(counted_catalogue(db, labels));
    });

    const bench::Memory after_writer = bench::memory();

    const auto prompts = std::make_shared<bench::AnsweringPrompter>();
    const ScopedPrompter scoped(prompts);
    platform::set_desktop_shell(std::make_shared<bench::ClosedShell>());
    AnaPencere window(db);
    bench::show_window(window);

    bench::settle();
    bench::reset_peak_memory();
    const bench::Memory before_command = bench::memory();
    std::vector<double> commands, stretches;
    for (int run = 0; run < runs; ++run) {
        prompts->last_text.clear();
        const bench::StretchTiming timing = bench::timed_with_event_turns(
            [&] {
                window.islem_barkod_etiket_pdf();
                bool shot = shots.isEmpty() || run > 0;
                while (prompts->last_text.isEmpty()) {
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                    auto* progress = window.findChild<QProgressDialog*>();
                    if (!shot && progress && progress->isVisible()) {
                        QDir().mkpath(shots);
                        bench::shoot(*progress, shots, QStringLiteral("etiket_ilerleme.png"));
                        shot = true;
                    }
                }
            },
            10);
        commands.push_back(timing.ms);
        stretches.push_back(timing.longest_stretch_ms);
    }

    std::printf("Label sheet of the whole catalogue, %lld labels, %lld pages (medians of %d runs)\n",
                qlonglong(labels), qlonglong((labels + 39) / 40), runs);
    std::printf("%-40s %10.3f ms\n", "label_sheet_writer", writer_ms);
    std::printf("%-40s %10.3f ms\n", "label_command_to_success_box", median(commands));
    std::printf("%-40s %10.3f ms\n", "label_command_longest_unresponsive", median(stretches));
    const bench::Memory after_command = bench::memory();
    std::printf("%-40s %10.1f MiB (from %.1f MiB)\n", "label_sheet_writer_peak_resident",
                after_writer.peak_mib, before_writer.resident_mib);
    std::printf("%-40s %10.1f MiB (from %.1f MiB)\n", "label_command_peak_resident", after_command.peak_mib,
                before_command.resident_mib);
    std::printf("answer: %s\n", qPrintable(prompts->last_text));

    // The day labels' reads: the days listed when their dialog opens (on the reports page's
    // dialog worker), and one step of a day's copies (on the window's thread: the sheet reads the
    // chosen days a step at a time).
    QList<QVariant> days;
    std::printf("%-40s %10.3f ms\n", "label_days_read", bench::median_ms(runs, [&] {
                    days.clear();
                    for (const sql::Row& day : report_reads::label_days(test::raw_conn(db)))
                        days << day[0];
                }));
    std::printf("%-40s %10.3f ms (%lld days)\n", "label_day_step_read",
                bench::median_ms(runs, [&] { db.get_label_day_step(days.value(0), QVariant(), 2000); }),
                qlonglong(days.size()));
    return 0;
}
