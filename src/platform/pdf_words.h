#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace platform {

// One word of a PDF page: a run of non-blank characters of one line, positions in points from
// the page's top-left corner (a larger `top` lies lower on the page).
struct PdfWord {
    QString text;
    double x0 = 0;
    double top = 0;
    // The extractor always sets it; a word built by hand may leave it out and then counts with
    // its `top`.
    std::optional<double> bottom;
};

// One page: its words top to bottom and left to right, and its plain text built from the same
// words (one line of text per line of words, words separated by single blanks).
struct PdfPage {
    QString text;
    QList<PdfWord> words;
};

// Every page of the PDF file at `path`, in document order. Nothing when the file is missing,
// is not a PDF, is damaged beyond repair, is locked by a password, or when the PDF library
// reports a flaw while reading any page: a caller never gets part of a file as if it were all.
std::optional<QList<PdfPage>> read_pdf_pages(const QString& path);

// The words of one page from its characters' boxes: characters stay in one word while the gap
// from the end of one to the start of the next is at most 3 points and their tops differ by at
// most 3 points; a blank ends a word. Exposed so the word building is tested on exact boxes.
struct PdfChar {
    QChar ch;
    double x0 = 0;
    double x1 = 0;
    double top = 0;
    double bottom = 0;
    bool blank_after = false;
};
QList<PdfWord> build_words(QList<PdfChar> chars);
QString page_text(const QList<PdfWord>& words);

} // namespace platform
