// The three long operations of the window at school scale, each from its command to its result
// box, with the longest stretch the window went without handling its events meanwhile (a 10 ms
// timer keeps asking):
//   bench_long_work [--scale N] [--runs N]
// the cloud-migration package ("Paketi Hazırla"), the compaction ("Veritabanını Sıkıştır") and
// the certificates of every badge ("Yeni Sertifikaları Bas", the badges made uncertified again
// before each run).
#include "bench_common.h"
#include "bench_window.h"
#include "ready_school.h"

#include "answering_prompter.h"
#include "app/migration/bulut_goc_hazirlik_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "closed_shell.h"
#include "db/database_manager.h"
#include "platform/desktop_shell.h"
#include "support/raw_sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using bench::median;

namespace {

struct Figures {
    std::vector<double> ms, stretches;
};

// Runs `command` until the prompter shows its result box.
void time_until_box(Figures& figures, bench::AnsweringPrompter& prompts,
                    const std::function<void()>& command) {
    prompts.last_text.clear();
    const bench::StretchTiming timing = bench::timed_with_event_turns(
        [&] {
            command();
            while (prompts.last_text.isEmpty())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        },
        10);
    figures.ms.push_back(timing.ms);
    figures.stretches.push_back(timing.longest_stretch_ms);
}

void print(const char* name, const Figures& figures) {
    std::printf("%-40s %10.3f ms\n", (std::string(name) + "_to_result_box").c_str(), median(figures.ms));
    std::printf("%-40s %10.3f ms\n", (std::string(name) + "_longest_unresponsive").c_str(),
                median(figures.stretches));
}

} // namespace

int main(int argc, char** argv) {
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    const int scale = bench::count_option(argc, argv, "--scale", 1);
    const int runs = bench::count_option(argc, argv, "--runs", 3);
    const bench::ReadySchool school(scale);
    DatabaseManager& db = school.db();
    QTemporaryDir documents; // certificates go into the working folder of a run from the tree
    QDir::setCurrent(documents.path());

    const auto prompts = std::make_shared<bench::AnsweringPrompter>();
    const ScopedPrompter scoped(prompts);
    platform::set_desktop_shell(std::make_shared<bench::ClosedShell>());
    db.set_ayar(QStringLiteral("okul_adi"), QStringLiteral("Bench Lisesi"));
    AnaPencere window(db);
    bench::show_window(window);

    Figures migration, compaction, certificates;
    for (int run = 0; run < runs; ++run) {
        BulutGocHazirlikDialog dialog(db, &window);
        dialog.txt_okul_adi->setText(QStringLiteral("Bench Lisesi"));
        dialog.txt_kurum_kodu->setText(QStringLiteral("123456"));
        dialog.txt_yetkili->setText(QStringLiteral("Ayşe Yılmaz"));
        dialog.chk_onay->setChecked(true);
        dialog.chk_teslim->setChecked(true);
        prompts->save_path = school.file(QStringLiteral("paket_%1.zip").arg(run));
        time_until_box(migration, *prompts, [&] { dialog.hazirla(); });
    }
    std::printf("  migration: %s\n", qPrintable(prompts->last_text.section(u'\n', 0, 0)));

    prompts->answer = QMessageBox::Yes;
    for (int run = 0; run < runs; ++run)
        time_until_box(compaction, *prompts, [&] { window.islem_veritabani_bakim(); });
    std::printf("  compaction: %s\n", qPrintable(prompts->last_text.section(u'\n', 0, 0)));

    for (int run = 0; run < runs; ++run) {
        test::raw_conn(db).execute(QStringLiteral("UPDATE Ogrenciler SET basilan_sertifikalar = ''"));
        test::raw_conn(db).commit();
        bench::settle();
        time_until_box(certificates, *prompts, [&] { window.islem_sertifikalari_bas(); });
    }
    std::printf("  certificates: %s\n", qPrintable(prompts->last_text.section(u'\n', 0, 0)));

    std::printf("Long operations of the window at school scale (medians of %d runs)\n", runs);
    print("migration_package", migration);
    print("compaction", compaction);
    print("certificates", certificates);
    return 0;
}
