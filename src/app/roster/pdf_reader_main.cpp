// The helper process that reads one class-list PDF: writes its student rows as one frame on
// standard output and exits 0 (a file with no row gives an empty frame). Runs apart from the
// program, under a memory and a time limit, so that a hostile file, whose compressed text may
// expand to gigabytes or make the PDF library abort, takes only this process down.
#include "roster/pdf_rows_frame.h"
#include "roster/student_pdf_parser.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const QByteArray frame =
        roster::framed_rows(roster::StudentPdfParser().parse_file(QString::fromLocal8Bit(argv[1])));
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(frame) != frame.size() || !out.flush())
        return 1;
    return 0;
}
