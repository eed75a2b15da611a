// Reading a catalogue-sized book list (20,000 rows by default) the way the import does: the
// first sheet streamed from the workbook, then the header row found and matched. Prints the
// median time of each and the largest resident memory of the process. Target: well under 2 s.
//
//   bench_xlsx_read [--runs N] [--rows N] [--xlsx FILE]   (without --xlsx the list is written first)
#include "bench_common.h"
#include "platform/xlsx_reader.h"
#include "platform/xlsx_writer.h"
#include "services/spreadsheet_headers.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

namespace headers = services::spreadsheet_headers;

// A book list as a school keeps it: a title row, then headers, then one copy per row with an
// ISBN typed as a number.
void write_book_list(const QString& path, int rows) {
    platform::xlsx::Sheet sheet;
    sheet.name = QStringLiteral("Kitaplar");
    sheet.headers = {QStringLiteral("Okul Kütüphanesi Kitap Listesi")};
    sheet.rows.append(QVariantList{"Sıra No", "Kitap No", "Kitap Adı", "Yazarı", "ISBN", "Raf"});
    for (int n = 0; n < rows; ++n)
        sheet.rows.append(QVariantList{n + 1, QStringLiteral("D-%1").arg(n),
                                       QStringLiteral("Kitap Adı %1").arg(n),
                                       QStringLiteral("Yazar %1").arg(n % 500), 9789750000000.0 + n,
                                       QStringLiteral("R-%1").arg(n % 40)});
    platform::xlsx::write_workbook(path, {sheet});
}

long peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = bench::count_option(argc, argv, "--runs", 5);
    QString path = bench::option(argc, argv, "--xlsx");
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("kitaplar.xlsx"));
        write_book_list(path, bench::count_option(argc, argv, "--rows", 20000));
    }
    platform::xlsx::SheetTable table;
    const double read_ms = bench::median_ms(runs, [&] { table = platform::xlsx::read_first_sheet(path); });
    qsizetype header_row = 0;
    const double match_ms = bench::median_ms(runs, [&] {
        header_row = headers::find_header_row(table.rows, headers::book_aliases());
        headers::match_columns(headers::normalize_headers(table.rows.value(header_row)),
                               headers::book_aliases());
    });
    std::printf(
        "xlsx read: %lld rows, read median %.0f ms, header search and match %.2f ms, peak memory %ld MiB\n",
        static_cast<long long>(table.rows.size()), read_ms, match_ms, peak_resident_kib() / 1024);
    return 0;
}
