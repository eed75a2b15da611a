#include "platform/pdf_words.h"

#include <QDebug>
#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace platform {

namespace {

constexpr double kWordGap = 3.0;
constexpr double kLineTolerance = 3.0;

// Groups items into lines: an item joins the current line while its top lies within the
// tolerance of the line's first item, after sorting by top.
template <typename T> QList<QList<T>> cluster_lines(QList<T> items) {
    std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) { return a.top < b.top; });
    QList<QList<T>> lines;
    for (const T& item : items) {
        if (lines.isEmpty() || item.top - lines.last().first().top > kLineTolerance)
            lines.append(QList<T>{});
        lines.last().append(item);
    }
    for (auto& line : lines)
        std::stable_sort(line.begin(), line.end(), [](const T& a, const T& b) { return a.x0 < b.x0; });
    return lines;
}

// The PDF library reads past a damaged content stream and only reports what it skipped, so a
// damaged page would give some of its words as if they were all. It reports on the thread that
// reads, so each thread counts its own reports.
thread_local int library_reports = 0;

void count_report(const QString& message, const QVariant&) {
    ++library_reports;
    qDebug().noquote() << message;
}

void listen_to_library_reports() {
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(count_report, QVariant()); });
}

QList<PdfChar> page_chars(const Poppler::Page& page) {
    QList<PdfChar> chars;
    const auto boxes = page.textList();
    for (const auto& box : boxes) {
        const QString text = box->text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QRectF r = box->charBoundingBox(int(i));
            chars.append({text.at(i), r.left(), r.right(), r.top(), r.bottom(),
                          i + 1 == text.size() && box->hasSpaceAfter()});
        }
    }
    return chars;
}

} // namespace

QList<PdfWord> build_words(QList<PdfChar> chars) {
    QList<PdfWord> words;
    for (const auto& line : cluster_lines(std::move(chars))) {
        const PdfChar* previous = nullptr;
        for (const PdfChar& c : line) {
            if (c.ch.isSpace()) {
                previous = nullptr;
                continue;
            }
            const bool joins = previous && !previous->blank_after && c.x0 - previous->x1 <= kWordGap &&
                               std::abs(c.top - previous->top) <= kWordGap;
            if (joins) {
                PdfWord& word = words.last();
                word.text += c.ch;
                word.top = std::min(word.top, c.top);
                word.bottom = std::max(*word.bottom, c.bottom);
            } else {
                words.append({QString(c.ch), c.x0, c.top, c.bottom});
            }
            previous = &c;
        }
    }
    return words;
}

QString page_text(const QList<PdfWord>& words) {
    QStringList lines;
    for (const auto& line : cluster_lines(words)) {
        QStringList texts;
        for (const auto& word : line)
            texts << word.text;
        lines << texts.join(u' ');
    }
    return lines.join(u'\n');
}

std::optional<QList<PdfPage>> read_pdf_pages(const QString& path) {
    listen_to_library_reports();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return std::nullopt;
    QList<PdfPage> pages;
    for (int i = 0; i < document->numPages(); ++i) {
        library_reports = 0;
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            return std::nullopt;
        PdfPage read;
        read.words = build_words(page_chars(*page));
        if (library_reports > 0)
            return std::nullopt;
        read.text = page_text(read.words);
        pages.append(std::move(read));
    }
    return pages;
}

} // namespace platform
