// The reports page's spreadsheet reports through their buttons at school scale:
//   bench_exports [--scale N] [--school FOLDER] [--only NAME]
// With --school it opens a copy of a ready school seeded before (seed_school --ready) instead of
// seeding one; with --only it writes only the report of that name ("loans", "books"). For each report, from
// the click to the box: the time, the longest stretch without event handling, the process's peak resident
// memory while it ran (Linux; the peak is reset before each report) and the workbook's size.
#include "bench_common.h"
#include "bench_window.h"
#include "ready_school.h"
#include "school_seed.h"

#include "answering_prompter.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "db/database_manager.h"
#include "platform/key_source.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

struct ExportButton {
    const char* name;
    void (AnaPencere::*handler)();
};

const ExportButton buttons[] = {
    {"books", &AnaPencere::islem_rapor_excel_kitaplar},
    {"students", &AnaPencere::islem_rapor_excel_ogrenciler},
    {"loans, whole history", &AnaPencere::islem_rapor_excel_odunc_islemleri},
    {"reservations", &AnaPencere::islem_rapor_excel_rezervasyonlar},
    {"barcode list", &AnaPencere::islem_barkod_etiket_aktar},
};

} // namespace

int main(int argc, char** argv) {
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    const int scale = bench::count_option(argc, argv, "--scale", 1);
    const QString from = bench::option(argc, argv, "--school");
    const QString only = bench::option(argc, argv, "--only");
    std::optional<bench::ReadySchool> seeded;
    QTemporaryDir copy_dir;
    std::unique_ptr<DatabaseManager> copied;
    if (from.isEmpty()) {
        seeded.emplace(scale);
    } else {
        const QString copy = copy_dir.filePath(QStringLiteral("selvor.db"));
        if (!QFile::copy(QDir(from).filePath(QStringLiteral("selvor.db")), copy)) {
            std::fprintf(stderr, "no school at %s\n", qPrintable(from));
            return 1;
        }
        copied = std::make_unique<DatabaseManager>(
            copy, copy_dir.filePath(QStringLiteral("yedekler")),
            std::make_shared<platform::FixedKeySource>(QString::fromUtf8(bench::seeded_school_key)));
    }
    DatabaseManager& db = seeded ? seeded->db() : *copied;
    const QString out_dir = seeded ? seeded->file(QString()) : copy_dir.path();
    auto prompts = std::make_shared<bench::AnsweringPrompter>();
    ScopedPrompter scoped_prompts(prompts);

    AnaPencere window(db);
    bench::show_window(window);
    window.menu_list->setCurrentRow(4);
    window.date_baslangic->setDate(window.date_baslangic->minimumDate());
    bench::settle();

    std::printf("%s, resident before the reports %.0f MiB\n",
                from.isEmpty() ? qPrintable(QStringLiteral("scale %1").arg(scale)) : qPrintable(from),
                bench::memory().peak_mib);
    std::printf("%-22s %10s %12s %10s %10s\n", "spreadsheet report", "time", "longest stretch", "peak",
                "file");
    for (const ExportButton& button : buttons) {
        if (!only.isEmpty() && !QString::fromUtf8(button.name).startsWith(only))
            continue;
        prompts->save_path = QDir(out_dir).filePath(QStringLiteral("rapor.xlsx"));
        prompts->last_text.clear();
        bench::settle();
        bench::reset_peak_memory();
        const bench::StretchTiming timing = bench::timed_with_event_turns(
            [&] {
                (window.*button.handler)();
                bench::wait_until([&] { return !prompts->last_text.isEmpty(); });
            },
            10);
        std::printf("%-22s %7.0f ms %9.1f ms %6.0f MiB %6.1f MiB  %s\n", button.name, timing.ms,
                    timing.longest_stretch_ms, bench::memory().peak_mib,
                    double(QFileInfo(prompts->save_path).size()) / (1024.0 * 1024.0),
                    qPrintable(prompts->last_text));
        QFile::remove(prompts->save_path);
    }
    return 0;
}
