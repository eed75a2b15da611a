// The class-list synchronisation at school scale: a next-year class list of about 2,000
// students (grades moved up, the last grade of each school gone, new first-year students)
// previewed against the seeded school (2,000 students, 100,000 loans) and applied.
//   bench_roster_sync [--runs N] [--shots DIR]
// Prints the medians of building the preview and of applying it (each apply on a fresh copy of
// the seeded file). Targets: preview under 500 ms, apply under 1 s. With --shots it writes the
// preview dialog and the dialog that picks among students sharing a number into DIR; run it
// under a display (xvfb-run) for real windows.
#include "bench_common.h"
#include "school_seed.h"

#include "app/loans/student_selection_dialog.h"
#include "app/roster/student_sync_preview_dialog.h"
#include "db/database_manager.h"
#include "roster/student_sync_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int new_students_per_school = 250;

// The next year's list: every active student one grade up in his unit, except the last grade
// of each school (5-8 middle school, 9-12 high school), who left; new students in grades 5 and 9.
QList<roster::StudentPdfRow> next_year_list(DatabaseManager& db) {
    QList<roster::StudentPdfRow> rows;
    for (const sql::Row& student : db.roster_active_students(QString())) {
        const QString sinif = student[u"sinif"].toString();
        const int grade = sinif.section(u'-', 0, 0).toInt();
        if (grade == 8 || grade == 12)
            continue;
        rows << roster::StudentPdfRow{QStringLiteral("okul.pdf"),
                                      student[u"okul_no"].toString(),
                                      student[u"ad"].toString(),
                                      student[u"soyad"].toString(),
                                      QString::number(grade + 1) + u'-' + sinif.section(u'-', 1),
                                      student[u"okul_birimi"].toString()};
    }
    for (int i = 0; i < new_students_per_school; ++i) {
        const QString branch = QString(QChar(u'A' + i % 8));
        rows << roster::StudentPdfRow{QStringLiteral("yeni.pdf"),    QString::number(7000 + i),
                                      QStringLiteral("YENİ"),        QStringLiteral("ÖĞRENCİ"),
                                      QStringLiteral("5-") + branch, QStringLiteral("Ortaokul")};
        rows << roster::StudentPdfRow{QStringLiteral("yeni.pdf"),    QString::number(9000 + i),
                                      QStringLiteral("YENİ"),        QStringLiteral("ÖĞRENCİ"),
                                      QStringLiteral("9-") + branch, QStringLiteral("Lise")};
    }
    return rows;
}

// A copy of the seeded file in a folder of its own, opened.
std::unique_ptr<DatabaseManager> fresh_copy(const QString& seeded_file, const QString& folder) {
    QDir().mkpath(folder);
    QFile::copy(seeded_file, QDir(folder).filePath(QStringLiteral("selvor.db")));
    return bench::open_school_database(folder);
}

void shoot_dialogs(DatabaseManager& db, const QList<roster::StudentPdfRow>& rows,
                   const roster::StudentSyncPreview& preview, const QString& shots) {
    QDir().mkpath(shots);
    StudentSyncPreviewDialog preview_dialog(preview);
    preview_dialog.show();
    bench::shoot(preview_dialog, shots, QStringLiteral("ogrenci_senkronizasyonu_onizleme.png"));
    // A list that cannot be applied: an unreadable file and one student listed twice.
    QList<roster::StudentPdfRow> faulty = rows.first(40);
    faulty << faulty.first();
    StudentSyncPreviewDialog refused(roster::StudentSyncService(db).build_preview(
        faulty, {roster::unreadable_file_error(QStringLiteral("bozuk.pdf"))}));
    refused.show();
    bench::shoot(refused, shots, QStringLiteral("ogrenci_senkronizasyonu_uygulanamaz.png"));
    // One block in ten of the seeded numbers is shared by the middle and the high school.
    StudentSelectionDialog choice(db.find_students_by_no(QStringLiteral("1000")));
    choice.show();
    bench::shoot(choice, shots, QStringLiteral("ogrenci_secimi.png"));
}

} // namespace

int main(int argc, char** argv) {
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    const int runs = bench::count_option(argc, argv, "--runs", 5);
    const QString shots = bench::option(argc, argv, "--shots");
    QTemporaryDir dir;
    const QString seeded_folder = dir.filePath(QStringLiteral("seeded"));
    QList<roster::StudentPdfRow> rows;
    QDir().mkpath(seeded_folder);
    {
        const auto db = bench::open_school_database(seeded_folder);
        const bench::SeededSchool school = bench::seed_school(*db, 1);
        std::printf("seeded: %d students, %d loans (%d open)\n", school.students, school.loans,
                    school.open_loans);
        rows = next_year_list(*db);
        db->_write_log_into_file();
    }
    const QString seeded_file = QDir(seeded_folder).filePath(QStringLiteral("selvor.db"));

    const auto db = fresh_copy(seeded_file, dir.filePath(QStringLiteral("preview")));
    roster::StudentSyncService service(*db);
    roster::StudentSyncPreview preview;
    const double preview_ms = bench::median_ms(runs, [&] { preview = service.build_preview(rows); });
    const roster::StudentSyncCounts counts = preview.counts();
    std::printf(
        "class list: %lld rows; %lld new, %lld changed, %lld to archive, %lld kept for loans, %lld errors\n",
        static_cast<long long>(rows.size()), static_cast<long long>(counts.to_create),
        static_cast<long long>(counts.to_update), static_cast<long long>(counts.to_archive),
        static_cast<long long>(counts.archive_skipped), static_cast<long long>(counts.hard_errors));
    std::printf("preview median %8.1f ms (target 500 ms)\n", preview_ms);

    std::vector<double> apply_times;
    for (int run = 0; run < runs; ++run) {
        const auto copy = fresh_copy(seeded_file, dir.filePath(QStringLiteral("apply%1").arg(run)));
        roster::StudentSyncService copy_service(*copy);
        const roster::StudentSyncPreview copy_preview = copy_service.build_preview(rows);
        QElapsedTimer clock;
        clock.start();
        const ServiceResult result = copy_service.apply_preview(copy_preview);
        apply_times.push_back(clock.nsecsElapsed() / 1e6);
        if (!result.success) {
            std::printf("apply failed: %s\n", qPrintable(result.message));
            return 1;
        }
    }
    std::printf("apply median   %8.1f ms (target 1000 ms)\n", bench::median(apply_times));

    if (!shots.isEmpty())
        shoot_dialogs(*db, rows, preview, shots);
    return 0;
}
