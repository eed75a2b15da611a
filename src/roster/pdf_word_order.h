#pragma once

#include "platform/pdf_words.h"

#include <QList>

#include <algorithm>

namespace roster {

// Words by top, then x0, equal keys in the extractor's order: the order every reading of a page
// starts from.
inline QList<platform::PdfWord> sorted_by_position(QList<platform::PdfWord> words) {
    std::stable_sort(words.begin(), words.end(), [](const platform::PdfWord& a, const platform::PdfWord& b) {
        return a.top != b.top ? a.top < b.top : a.x0 < b.x0;
    });
    return words;
}

} // namespace roster
