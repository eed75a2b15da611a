#pragma once

#include "db/sql.h"

#include <QStringList>
#include <QVariant>

#include <functional>

class QTableWidget;
class QTableWidgetItem;

// The read-only result tables of every list, search and report, and the one filler they share.
namespace result_table {

// An empty table with one column per header, columns fitted to their contents, no editing, and
// Tab leaving the table instead of walking its cells.
QTableWidget* create(const QStringList& headers, const QString& accessible_name);

// Replaces the rows of the table with `rows` (values by position, null shown as an empty cell).
// A table of exactly eight columns gets a tick box in column 0 (a checkable item, unticked, which
// screen readers name "<title> kitabını seç") and its values from column 1. Rows are coloured by
// the copy state they name; `overdue` colours every row as overdue. Pending events are handled
// while the old rows go (every 1,000 rows) and every 50 new rows, so the window stays
// responsive; a fill of the same table started meanwhile wins and the older one stops where it is.
// Each column's resize mode comes back after the fill; the header's own mode stays as it was.
void fill(QTableWidget* table, const sql::Rows& rows, bool overdue = false);

// An unticked, checkable, read-only cell whose name for screen readers is "<title> <action>"
// and its state ("Dune kitabını seç, işaretli değil"): the tick boxes of the book list and of
// the intakes' review. A tick changed on the focused cell is announced with the new name.
QTableWidgetItem* tick_item(const QString& title, const QString& action);

// The cell text of a stored value: empty for null, Python's text form otherwise.
QString cell_text(const QVariant& value);

// What the filler runs to let pending events through; tests replace it to count or re-enter.
using EventPump = std::function<void()>;
void set_event_pump(EventPump pump);

// Lets pending events through with the filler's pump: for work that feeds a table in steps.
void pump_events();

} // namespace result_table
