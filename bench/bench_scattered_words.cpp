// A class-list page of many scattered words, every other one a class title (a damaged or
// hostile export): how the reading of the page grows with its words, and how long the desk's
// import of a 20,000-word page takes through the reading helper. The rows' reading should grow
// with the words, not with their square; the PDF library's own laying out of the words is the
// larger part, and the helper's time limit bounds it.
//
//   bench_scattered_words [--runs N]
#include "app/roster/class_list_reading.h"
#include "bench_common.h"
#include "hostile_pdf.h"
#include "roster/student_pdf_parser.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = bench::count_option(argc, argv, "--runs", 3);
    QTemporaryDir dir;
    QString page_of_20000;
    for (const int words : {5000, 10000, 20000}) {
        const QString path = dir.filePath(QStringLiteral("p%1.pdf").arg(words));
        test::write_scattered_words(path, words);
        page_of_20000 = path;
        std::optional<QList<platform::PdfPage>> pages;
        const double read_ms = bench::median_ms(runs, [&] { pages = platform::read_pdf_pages(path); });
        qsizetype rows = 0;
        const double parse_ms = bench::median_ms(runs, [&] {
            rows = roster::StudentPdfParser().parse_pages(*pages, QStringLiteral("p.pdf")).size();
        });
        std::printf("%6d words: words laid out %.0f ms, rows read %.1f ms (%lld rows)\n", words, read_ms,
                    parse_ms, static_cast<long long>(rows));
    }
    ClassListReading reading;
    reading.reader_program = QStringLiteral(SELVOR_PDF_READER);
    qsizetype rows = 0;
    const double import_ms =
        bench::median_ms(runs, [&] { rows = reading.read(page_of_20000, [] { return false; }).size(); });
    std::printf("import of the 20000-word page through the helper: %.0f ms (%lld rows)\n", import_ms,
                static_cast<long long>(rows));
    return 0;
}
