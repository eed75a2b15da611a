/*
 * Finds the width a column needs in a long table without measuring every cell. A fill first
 * empties the notes and then reports its rows one by one, which keeps a sorted list of at most
 * eight rows per column. When the header asks for a width, sizeHintForColumn measures those rows
 * and up to 200 from the top of the view, and answers with the widest.
 */
#include "pages/result_table_widget.h"

#include <QAbstractItemDelegate>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

// Up to this many rows every row is measured, as Qt does; a fit over them stays a few ms.
constexpr int rows_measured_in_full = 200;

} // namespace

void ResultTableWidget::forget_longest_rows() {
    filled_ = true;
    longest_ = QList<LongestRows>(columnCount());
}

void ResultTableWidget::note_row(int row, int first_column, const QStringList& texts) {
    const qsizetype columns = std::min<qsizetype>(texts.size(), longest_.size() - first_column);
    for (qsizetype i = 0; i < columns; ++i) {
        LongestRows& longest = longest_[first_column + i];
        const qsizetype length = texts[i].size();
        const auto end = longest.rows.begin() + longest.count;
        // The list stays longest first and a tie goes behind the earlier row: with 9, 7 and 5
        // noted, a new 7 lands before the 5. In a full list, a text no longer than the eighth
        // finds no place.
        const auto place = std::find_if(longest.rows.begin(), end,
                                        [length](const NotedRow& noted) { return noted.length < length; });
        if (place == longest.rows.end())
            continue;
        if (longest.count < longest.rows.size())
            ++longest.count;
        std::move_backward(place, longest.rows.begin() + longest.count - 1,
                           longest.rows.begin() + longest.count);
        *place = NotedRow{row, length};
    }
}

int ResultTableWidget::sizeHintForColumn(int column) const {
    // Before the first fill there are no notes to measure, so Qt's own measuring answers.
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
        for (std::size_t i = 0; i < longest_[column].count; ++i)
            hint = std::max(hint, cell_width(longest_[column].rows[i].row, column, option));
    return showGrid() ? hint + 1 : hint;
}

// The last row on screen; without a screenful (hidden, or the rows end above the bottom) the
// rows a screen could hold.
int ResultTableWidget::last_row_to_measure(int first) const {
    const int on_screen = isVisible() ? rowAt(viewport()->height()) : -1;
    // Hidden, with 20,000 rows and first at 0, last is 19,999 and the cap below returns 199.
    const int last = on_screen >= 0 ? on_screen : rowCount() - 1;
    return std::min(last, first + rows_measured_in_full - 1);
}

int ResultTableWidget::cell_width(int row, int column, const QStyleOptionViewItem& option) const {
    // Notes outlive the removal of rows, so a noted row may lie past the end by now.
    if (row >= rowCount() || isRowHidden(row))
        return 0;
    const QModelIndex index = model()->index(row, column);
    return itemDelegateForIndex(index)->sizeHint(option, index).width();
}
