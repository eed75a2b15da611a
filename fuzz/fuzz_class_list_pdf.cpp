// The class-list reader: any bytes read as a PDF file, and any text read as a page's text and
// as its words, give rows or nothing, never a crash; every row it gives has a school number
// with a digit, a given name and a school unit of the three.
#include "fuzz_support.h"

#include "roster/student_pdf_parser.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void check_rows(const QList<roster::StudentPdfRow>& rows) {
    for (const auto& row : rows) {
        fuzz::require(
            std::any_of(row.okul_no.begin(), row.okul_no.end(), [](QChar c) { return c.isDigit(); }),
            "a row without a digit in its school number");
        fuzz::require(!row.ad.isEmpty(), "a row without a given name");
        fuzz::require(row.okul_birimi == u"Genel" || row.okul_birimi == u"Ortaokul" ||
                          row.okul_birimi == u"Lise",
                      "a school unit outside the three");
    }
}

// Each line of the text becomes a line of words 12 points apart, each word 40 points right of
// the one before, so headers and rows the reader knows can form.
roster::PdfPage page_of(const QString& text) {
    roster::PdfPage page{text, {}};
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList words = lines[i].split(u' ', Qt::SkipEmptyParts);
        for (qsizetype j = 0; j < words.size(); ++j)
            page.words.append({words[j], 40.0 * double(j), 12.0 * double(i), 12.0 * double(i) + 9});
    }
    return page;
}

const QString& scratch_file() {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("liste.pdf"));
    return path;
}

} // namespace

// The PDF library reports every flaw of a damaged file as a debug message; thousands a second
// would drown the fuzzer's own output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const roster::StudentPdfParser parser;
    if (data[0] == 'P') {
        QFile file(scratch_file());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
        file.close();
        check_rows(parser.parse_file(scratch_file()));
        return 0;
    }
    const QString text = fuzz::text_of(data, size);
    check_rows(parser.parse_pages({page_of(text)}, QStringLiteral("liste.pdf")));
    return 0;
}
