// The book spreadsheet import and the shelf station at school scale, through the window:
//   bench_book_import [--rows N] [--scanned N] [--literal N] [--shots DIR]
// Seeds a school (20,000 copies), writes a book list of N rows (20,000 by default: a title row,
// the headers, an ISBN typed as a number) and imports it from the bulk page's button: prints the
// time from the click to the count box (reading, adding, both refreshes) and the longest stretch
// the window went without handling events. Checks that the ids run on from the allocator's
// answer as row-by-row allocation would give them. Then the shelf station takes N scanned
// barcodes (1,500 by default) and moves them in one change. With --literal N it also times the
// old flow (the allocator asked and a commit made for every row) on N rows for comparison.
// Targets: the import under 10 s; the station's move well under a second. With --shots it writes
// screenshots of the bulk page (administrator mode) and the shelf station into DIR; run it under
// a display (xvfb-run) for real windows.
#include "bench_common.h"
#include "bench_window.h"
#include "book_list_workbook.h"
#include "ready_school.h"
#include "school_seed.h"

#include "answering_prompter.h"
#include "app/bulk/bulk_shelf_update_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "db/database_manager.h"
#include "support/circulation_rows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <utility>

using bench::option;

namespace {

QStringList ids_after(DatabaseManager& db, qint64 rowid) {
    return test::query(db, QStringLiteral("SELECT kitap_id FROM Kitaplar WHERE rowid > ? ORDER BY rowid"),
                       {rowid});
}

qint64 last_rowid(DatabaseManager& db) {
    return test::raw_conn(db)
        .execute(QStringLiteral("SELECT max(rowid) FROM Kitaplar"))
        .fetchone()
        ->at(0)
        .toLongLong();
}

// The ids the allocator would have given row by row: consecutive from its first answer.
bool consecutive_from(const QStringList& ids, const QString& first) {
    QString expected = first;
    for (const QString& id : ids) {
        if (id != expected)
            return false;
        const QString digits = expected.mid(3);
        expected = QStringLiteral("SLV") + QString::number(digits.toLongLong() + 1).rightJustified(4, u'0');
    }
    return true;
}

void time_literal_flow(DatabaseManager& db, int rows) {
    QElapsedTimer clock;
    clock.start();
    const QString empty = QStringLiteral("");
    for (int n = 0; n < rows; ++n)
        db.add_book(db.get_next_available_kitap_id(QStringLiteral("SLV")), QStringLiteral("978"),
                    QStringLiteral("Eski Yol %1").arg(n), QStringLiteral("Yazar"), empty, empty, empty, empty,
                    empty, empty, QStringLiteral("R-1"), empty);
    std::printf("%-44s %10.0f ms (%d rows)\n", "old_flow_allocator_and_commit_per_row",
                double(clock.nsecsElapsed()) / 1e6, rows);
}

// The bulk page, the progress of an import of `list` caught once some rows are in, and the
// shelf station with three scans.
void take_screenshots(AnaPencere& window, DatabaseManager& db, bench::AnsweringPrompter& answers,
                      const QString& list, const QString& folder) {
    QDir().mkpath(folder);
    window.menu_list->setCurrentRow(5);
    bench::shoot(window, folder, QStringLiteral("toplu_islemler_sayfasi.png"));

    const QString timed_list = std::exchange(answers.open_path, list);
    bool shot = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* progress = window.findChild<QProgressDialog*>();
        if (!shot && progress && progress->value() > 0) {
            shot = true;
            progress->grab().save(QDir(folder).filePath(QStringLiteral("kitap_yukleme_ilerleme.png")));
        }
    });
    watcher.start(0);
    window.toplu_kitap_buton->click();
    watcher.stop();
    answers.open_path = timed_list;

    BulkShelfUpdateDialog station(db, &window);
    station.show();
    for (const QString& barcode :
         {QStringLiteral("SLV00001"), QStringLiteral("slv00002"), QStringLiteral("YOK-1")}) {
        station.barcode_input->setText(barcode);
        station.add_barcode();
    }
    station.shelf_input->setText(QStringLiteral("b-12"));
    bench::shoot(station, folder, QStringLiteral("toplu_raf_istasyonu.png"));
}

void time_shelf_station(AnaPencere& window, DatabaseManager& db, int scanned) {
    const QStringList barcodes =
        test::query(db, QStringLiteral("SELECT kitap_id FROM Kitaplar ORDER BY rowid LIMIT ?"), {scanned});
    BulkShelfUpdateDialog station(db, &window);
    station.show();
    QElapsedTimer clock;
    clock.start();
    for (const QString& barcode : barcodes) {
        station.barcode_input->setText(barcode);
        station.add_barcode();
    }
    const double scans_ms = double(clock.nsecsElapsed()) / 1e6;
    station.shelf_input->setText(QStringLiteral("z-99"));
    clock.restart();
    station.update_shelves();
    const double move_ms = double(clock.nsecsElapsed()) / 1e6;
    const QString moved =
        test::query(db, QStringLiteral("SELECT COUNT(*) FROM Kitaplar WHERE raf_no = 'Z-99'")).value(0);
    std::printf("%-44s %10.1f ms (%lld scans, %.3f ms each)\n", "shelf_station_scans", scans_ms,
                static_cast<long long>(barcodes.size()), scans_ms / std::max<qsizetype>(1, barcodes.size()));
    std::printf("%-44s %10.1f ms (%s copies on the new shelf, dialog %s)\n",
                "shelf_station_move_in_one_change", move_ms, qPrintable(moved),
                station.result() == QDialog::Accepted ? "accepted" : "still open");
}

} // namespace

int main(int argc, char** argv) {
    bench::use_offscreen_without_display();
    QApplication app(argc, argv);
    const int rows = bench::count_option(argc, argv, "--rows", 20000);
    const int scanned = bench::count_option(argc, argv, "--scanned", 1500);
    const int literal = option(argc, argv, "--literal").toInt();
    const QString shots = option(argc, argv, "--shots");
    const bench::ReadySchool ready(1);
    DatabaseManager& db = ready.db();
    const QString list = ready.file(QStringLiteral("kitap_listesi.xlsx"));
    bench::write_book_list(list, rows);

    auto answers = std::make_shared<bench::AnsweringPrompter>();
    answers->open_path = list;
    answers->answer = QMessageBox::Yes;
    ScopedPrompter scoped(answers);
    AnaPencere window(db);
    bench::show_window(window, {1400, 900});
    window.yetki_seviyesi = QStringLiteral("ADMIN");
    window.ui_kisitlamalarini_uygula();
    bench::settle();
    if (!shots.isEmpty()) {
        const QString small_list = ready.file(QStringLiteral("kisa_liste.xlsx"));
        bench::write_book_list(small_list, 1000);
        take_screenshots(window, db, *answers, small_list, shots);
    }

    const QString first_id = db.get_next_available_kitap_id(window.demirbas_on_eki);
    const qint64 before = last_rowid(db);
    const auto [import_ms, stretch_ms] =
        bench::timed_with_event_turns([&] { window.toplu_kitap_buton->click(); });
    const QStringList ids = ids_after(db, before);
    std::printf("Book import into a school of %d copies: %d rows\n", ready.seeded().copies, rows);
    std::printf("%-44s %10.0f ms (%s)\n", "import_click_to_count_box", import_ms,
                qPrintable(answers->last_text));
    std::printf("%-44s %10.0f ms\n", "import_longest_stretch_without_events", stretch_ms);
    std::printf("%-44s %s .. %s, as row-by-row allocation: %s\n", "import_ids", qPrintable(ids.value(0)),
                qPrintable(ids.value(ids.size() - 1)), consecutive_from(ids, first_id) ? "yes" : "NO");

    time_shelf_station(window, db, scanned);
    if (literal > 0)
        time_literal_flow(db, literal);
    window.hide();
    return 0;
}
