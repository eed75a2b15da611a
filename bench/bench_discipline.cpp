// The discipline ledger of every student at school scale, as the librarian opens it:
//   bench_discipline [--ledger N] [--runs N] [--shots DIR]
// Seeds a school (5,000 ledger rows) and tops its ledger up to N rows when N is larger. Prints
// the median time from building the all-students dialog to its rows on screen, and of the ledger's
// read alone (which the window runs on a worker before it opens the dialog). With --shots it
// also writes screenshots of the fines dialogs into DIR; run it under xvfb-run for a real window.
#include "bench_common.h"
#include "school_seed.h"

#include "app/fines/disiplin_gecmisi_dialog.h"
#include "app/fines/disiplin_islem_dialog.h"
#include "app/fines/whatsapp_dialog.h"
#include "db/database_manager.h"
#include "platform/xlsx_writer.h"
#include "services/discipline_ledger.h"
#include "support/raw_sql.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

using bench::option;

namespace {

// Copies the seeded rows over and over, a day earlier each round, until the ledger holds `rows`.
void top_up_ledger(DatabaseManager& db, int rows) {
    sql::Connection& conn = test::raw_conn(db);
    for (;;) {
        const int have =
            conn.execute(QStringLiteral("SELECT COUNT(*) FROM DisiplinKayitlari")).fetchone()->at(0).toInt();
        if (have >= rows)
            break;
        conn.execute(
            QStringLiteral("INSERT INTO DisiplinKayitlari (ogrenci_id, islem_tarihi, islem_tipi, aciklama, "
                           "xp_degeri, tl_degeri) SELECT ogrenci_id, datetime(islem_tarihi, '-1 day'), "
                           "islem_tipi, aciklama, xp_degeri, tl_degeri FROM DisiplinKayitlari "
                           "ORDER BY id LIMIT ?"),
            {rows - have});
        conn.commit();
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    const int ledger = option(argc, argv, "--ledger").toInt();
    const QString shots = option(argc, argv, "--shots");
    const int runs = bench::count_option(argc, argv, "--runs", 7);
    QTemporaryDir dir;
    const std::unique_ptr<DatabaseManager> database = bench::open_school_database(dir.path());
    DatabaseManager& db = *database;
    bench::seed_school(db, 1);
    top_up_ledger(db, ledger);

    int shown_rows = 0;
    const double open = bench::median_ms(runs, [&] {
        TumDisiplinGecmisiDialog dialog(db);
        dialog.show();
        bench::settle();
        shown_rows = dialog.tablo->model()->rowCount();
    });
    std::printf("All-students discipline ledger, %d rows (median of %d runs)\n", shown_rows, runs);
    std::printf("%-40s %10.3f ms\n", "ledger_dialog_built_and_shown", open);
    std::printf("%-40s %10.3f ms\n", "  of which the ledger's read",
                bench::median_ms(runs, [&] { db.get_tum_disiplin_gecmisi(); }));
    const sql::Rows rows = db.get_tum_disiplin_gecmisi();
    const QString workbook = dir.filePath(QStringLiteral("Disiplin_Kayitlari.xlsx"));
    std::printf("%-40s %10.3f ms\n", "ledger_workbook_written", bench::median_ms(runs, [&] {
                    platform::xlsx::write_workbook(workbook, discipline::ledger_sheets(rows));
                }));

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        TumDisiplinGecmisiDialog all(db);
        all.show();
        bench::shoot(all, shots, QStringLiteral("disiplin_tum_gecmis.png"));
        const qint64 student =
            test::raw_conn(db)
                .execute(QStringLiteral("SELECT ogrenci_id FROM DisiplinKayitlari GROUP BY ogrenci_id "
                                        "ORDER BY COUNT(*) DESC LIMIT 1"))
                .fetchone()
                ->at(0)
                .toLongLong();
        DisiplinGecmisiDialog one(db, student, QStringLiteral("Örnek Öğrenci"));
        one.show();
        bench::shoot(one, shots, QStringLiteral("disiplin_sicili.png"));
        DisiplinIslemDialog action(db, student);
        action.show();
        bench::shoot(action, shots, QStringLiteral("disiplin_islem.png"));
        WhatsAppDialog reminders(db);
        reminders.show();
        bench::shoot(reminders, shots, QStringLiteral("whatsapp_bildirim.png"));
    }
    return 0;
}
