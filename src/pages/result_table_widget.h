#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>

#include <array>

// The widget behind every result table. A column fitted to its contents measures its cell in
// each row through the item delegate; at the catalogue's 20,000 copies that froze the window for
// 18 ms after every fill, although Qt measures only the 1,000 rows around the screen. The fill
// notes, per column, the rows with the longest texts, and a long table is fitted to those and to
// the rows on screen: every row's text is weighed, a few cells are measured.
class ResultTableWidget : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    // Starts noting for a new fill: the rows noted before no longer hold the table's texts.
    void forget_longest_rows();
    // Notes that row `row` shows `texts` from column `first_column` on.
    void note_row(int row, int first_column, const QStringList& texts);

    int sizeHintForColumn(int column) const override;

private:
    struct NotedRow {
        int row = 0;
        qsizetype length = 0;
    };
    // A few of the longest are measured: in a proportional font the text with the most
    // characters is not always the widest. A fixed array: noting a row allocates nothing.
    struct LongestRows {
        std::array<NotedRow, 8> rows;
        std::size_t count = 0;
    };

    int cell_width(int row, int column, const QStyleOptionViewItem& option) const;
    int last_row_to_measure(int first) const;

    bool filled_ = false;
    // Per column, the rows with the longest texts, longest first.
    QList<LongestRows> longest_;
};
