// A class-list page of many scattered words (a damaged or hostile export): how the reading of
// the page grows with its words, and how long the desk's import of a 20,000-word page takes
// through the reading helper. A reading that grew with the square of the words would show the
// in-process times multiplying by four each time the words double.
//
//   bench_scattered_words [--runs N]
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
    for (const int words : {5000, 10000, 20000, 40000}) {
        const QString path = dir.filePath(QStringLiteral("p%1.pdf").arg(words));
        test::write_scattered_words(path, words);
        std::optional<QList<platform::PdfPage>> pages;
        const double read_ms = bench::median_ms(runs, [&] { pages = platform::read_pdf_pages(path); });
        qsizetype rows = 0;
        const double parse_ms = bench::median_ms(runs, [&] {
            rows = roster::StudentPdfParser().parse_pages(*pages, QStringLiteral("p.pdf")).size();
        });
        std::printf("%6d words: words read %.0f ms, rows parsed %.0f ms (%lld rows)\n", words, read_ms,
                    parse_ms, static_cast<long long>(rows));
    }
    return 0;
}
