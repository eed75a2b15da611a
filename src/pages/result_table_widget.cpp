#include "pages/result_table_widget.h"

#include <QAbstractItemDelegate>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

// Up to this many rows every row is measured, as Qt does; a fit over them stays a few ms.
constexpr int rows_measured_in_full = 200;
// In a proportional font the text with the most characters is not always the widest: a few of
// the longest are measured.
constexpr qsizetype longest_rows_per_column = 8;

} // namespace

void ResultTableWidget::forget_longest_rows() {
    filled_ = true;
    longest_ = QList<QList<NotedRow>>(columnCount());
}

void ResultTableWidget::note_row(int row, int first_column, const QStringList& texts) {
    const qsizetype columns = std::min<qsizetype>(texts.size(), longest_.size() - first_column);
    for (qsizetype i = 0; i < columns; ++i) {
        QList<NotedRow>& longest = longest_[first_column + i];
        const qsizetype length = texts[i].size();
        if (longest.size() == longest_rows_per_column && longest.last().length >= length)
            continue;
        const auto place = std::find_if(longest.begin(), longest.end(),
                                        [length](const NotedRow& noted) { return noted.length < length; });
        longest.insert(place, NotedRow{row, length});
        if (longest.size() > longest_rows_per_column)
            longest.removeLast();
    }
}

int ResultTableWidget::sizeHintForColumn(int column) const {
    if (!filled_ || rowCount() <= rows_measured_in_full || column < 0 || column >= columnCount())
        return QTableWidget::sizeHintForColumn(column);
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    const int first = std::max(0, rowAt(0));
    const int last = last_row_to_measure(first);
    for (int row = first; row <= last; ++row)
        hint = std::max(hint, cell_width(row, column, option));
    if (column < longest_.size())
        for (const NotedRow& noted : longest_[column])
            hint = std::max(hint, cell_width(noted.row, column, option));
    return showGrid() ? hint + 1 : hint;
}

// The last row on screen; without a screenful (hidden, or the rows end above the bottom) the
// rows a screen could hold.
int ResultTableWidget::last_row_to_measure(int first) const {
    const int on_screen = isVisible() ? rowAt(viewport()->height()) : -1;
    const int last = on_screen >= 0 ? on_screen : rowCount() - 1;
    return std::min(last, first + rows_measured_in_full - 1);
}

int ResultTableWidget::cell_width(int row, int column, const QStyleOptionViewItem& option) const {
    if (row >= rowCount() || isRowHidden(row))
        return 0;
    const QModelIndex index = model()->index(row, column);
    return itemDelegateForIndex(index)->sizeHint(option, index).width();
}
