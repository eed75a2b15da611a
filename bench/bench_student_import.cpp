// The student spreadsheet import of a whole school, through the window:
//   bench_student_import [--rows N] [--shots DIR]
// Seeds a school (2,000 students, 100,000 loans), writes a workbook of N rows (2,000 by default:
// every active student, one in five moved to another section, the rest new students) and runs
// the bulk page's import on it once. Prints the time to read the sheet, the whole import, and
// the longest the event loop waited during it (a timer asks every 10 ms). With --shots it also
// saves the progress dialog half-way and the summary box into DIR.
#include "bench_common.h"
#include "bench_window.h"
#include "ready_school.h"
#include "school_seed.h"

#include "answering_prompter.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "db/database_manager.h"
#include "platform/xlsx_reader.h"
#include "platform/xlsx_writer.h"
#include "services/roster_sheet_sync_rows.h"
#include "support/raw_sql.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Every active student as the school's office would list him next term, topped up with new ones.
QList<QVariantList> roster_rows(DatabaseManager& db, int wanted) {
    QList<QVariantList> rows;
    const sql::Rows students = test::raw_conn(db)
                                   .execute(QStringLiteral("SELECT okul_no, ad, soyad, sinif FROM Ogrenciler "
                                                           "WHERE durum = 'Aktif' ORDER BY ogrenci_id"))
                                   .fetchall();
    for (const sql::Row& s : students) {
        if (rows.size() == wanted)
            break;
        QString sinif = s[u"sinif"].toString();
        if (rows.size() % 5 == 0)
            sinif = sinif.left(sinif.size() - 1) + (sinif.endsWith(u'A') ? u'B' : u'A');
        rows.append({s[u"okul_no"], s[u"ad"], s[u"soyad"], sinif});
    }
    for (int k = 0; rows.size() < wanted; ++k)
        rows.append({QString::number(90000 + k), QStringLiteral("Yeni"), QStringLiteral("Öğrenci %1").arg(k),
                     QStringLiteral("9-C")});
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    const int wanted = bench::count_option(argc, argv, "--rows", 2000);
    const QString shots = bench::option(argc, argv, "--shots");
    const bench::ReadySchool ready(1);
    DatabaseManager& db = ready.db();
    const bench::SeededSchool& school = ready.seeded();

    const QString path = ready.file(QStringLiteral("ogrenciler.xlsx"));
    platform::xlsx::write_workbook(path, {{QStringLiteral("Öğrenciler"),
                                           {QStringLiteral("Okul No"), QStringLiteral("Adı"),
                                            QStringLiteral("Soyadı"), QStringLiteral("Sınıfı")},
                                           roster_rows(db, wanted)}});

    const auto bench_prompter = std::make_shared<bench::AnsweringPrompter>();
    bench_prompter->open_path = path;
    bench_prompter->answer = QMessageBox::Yes; // the librarian confirms the roster
    ScopedPrompter scoped(bench_prompter);
    AnaPencere window(db);
    bench::show_window(window);
    // The librarian's road: administrator mode, the bulk-operations page, its student button.
    window.yetki_seviyesi = role::ADMIN;
    window.ui_kisitlamalarini_uygula();
    window.menu_list->setCurrentRow(5);
    bench::settle();

    std::printf("school: %d students, %d loans; workbook: %d rows\n", school.students, school.loans, wanted);
    std::printf("read the sheet          %8.1f ms\n", bench::median_ms(5, [&] {
                    services::read_roster_sheet(platform::xlsx::read_first_sheet(path));
                }));

    // The event loop's longest wait while the import runs.
    QElapsedTimer since_tick;
    qint64 longest_wait = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest_wait = std::max(longest_wait, since_tick.restart()); });
    int rows_seen = 0;
    QTimer shooter;
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        shooter.setInterval(5);
        QObject::connect(&shooter, &QTimer::timeout, [&] {
            auto* progress = window.findChild<QProgressDialog*>();
            if (progress && progress->value() >= wanted / 2 && rows_seen == 0) {
                rows_seen = progress->value();
                // The whole screen, so the dialog shows over the window.
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QDir(shots).filePath(QStringLiteral("ogrenci_aktarim_pencere.png")));
                progress->grab().save(QDir(shots).filePath(QStringLiteral("ogrenci_aktarim_ilerleme.png")));
            }
        });
        shooter.start();
    }

    QElapsedTimer timer;
    timer.start();
    since_tick.start();
    ticker.start();
    window.toplu_ogrenci_buton->click();
    const qint64 total = timer.elapsed();
    ticker.stop();
    std::printf("whole import            %8lld ms\n", static_cast<long long>(total));
    std::printf("longest event-loop wait %8lld ms\n", static_cast<long long>(longest_wait));
    std::printf("%s\n", qPrintable(bench_prompter->last_text));

    if (!shots.isEmpty()) {
        QMessageBox summary(QMessageBox::Information, QStringLiteral("Senkronizasyon Sonucu"),
                            bench_prompter->last_text, QMessageBox::Ok, &window);
        summary.setTextFormat(Qt::PlainText);
        summary.show();
        bench::settle();
        summary.grab().save(QDir(shots).filePath(QStringLiteral("ogrenci_aktarim_ozet.png")));
        std::printf("shots in %s\n", qPrintable(shots));
    }
    return 0;
}
