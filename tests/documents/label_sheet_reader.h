#pragma once

#include <poppler-qt6.h>

#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <memory>

// Reads label sheets back with poppler, apart from the Qt PDF writer that made them.
namespace test::label_sheet {

// One word of a page, in millimetres from the page's lower-left corner.
struct Word {
    QString text;
    double left = 0, right = 0, bottom = 0, top = 0;
    double centre() const { return (left + right) / 2; }
};

constexpr double mm_per_point = 25.4 / 72;

inline std::unique_ptr<Poppler::Document> open(const QString& path) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return nullptr;
    return document;
}

// The words of each page in reading order, as poppler finds them.
inline QList<QList<Word>> words(const QString& path) {
    QList<QList<Word>> pages;
    const std::unique_ptr<Poppler::Document> document = open(path);
    for (int i = 0; document && i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        const double height = page->pageSizeF().height();
        QList<Word> list;
        for (const std::unique_ptr<Poppler::TextBox>& box : page->textList()) {
            const QRectF r = box->boundingBox();
            list << Word{box->text(), r.left() * mm_per_point, r.right() * mm_per_point,
                         (height - r.bottom()) * mm_per_point, (height - r.top()) * mm_per_point};
        }
        pages << list;
    }
    return pages;
}

// The printed ids of the whole sheet in print order: page after page, row after row from the
// top, left to right (poppler's own reading order may run down a column first).
inline QStringList printed_ids(const QString& path) {
    QStringList ids;
    for (QList<Word> page : words(path)) {
        std::sort(page.begin(), page.end(), [](const Word& a, const Word& b) {
            if (qAbs(a.bottom - b.bottom) > 1)
                return a.bottom > b.bottom;
            return a.left < b.left;
        });
        for (const Word& word : page)
            ids << word.text;
    }
    return ids;
}

} // namespace test::label_sheet
