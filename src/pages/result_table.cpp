#include "pages/result_table.h"

#include "core/domain_words.h"
#include "core/py_text.h"
#include "pages/result_table_widget.h"
#include "platform/screen_reader_announcer.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>

#include <algorithm>

namespace result_table {

namespace {

// One brush per colour, shared by every cell painted with it.
const QBrush color_rafta(QColor(QStringLiteral("#d4edda")));
const QBrush color_oduncte(QColor(QStringLiteral("#fff3cd")));
const QBrush color_kayip(QColor(QStringLiteral("#f8d7da")));
const QBrush color_gecikmis(QColor(QStringLiteral("#f5c6cb")));
const QBrush no_colour;

// The book list is the one table of eight columns; its first column holds the tick boxes.
constexpr int tick_table_columns = 8;
constexpr int rows_between_event_pumps = 50;
// Deleting a row's items costs about as much as making them: the old rows of a long table go
// in steps between event pumps, so a refill freezes the window no longer than a fill does.
constexpr int rows_removed_between_event_pumps = 1000;

// Each fill of a table takes the next number; a fill that finds a newer number on its table
// after letting events through has been replaced and stops.
const char* const fill_generation_property = "_result_table_fill_generation";

EventPump& event_pump() {
    static EventPump pump = [] {
        QApplication::processEvents();
    };
    return pump;
}

quint64 start_fill(QTableWidget* table) {
    const quint64 generation = table->property(fill_generation_property).toULongLong() + 1;
    table->setProperty(fill_generation_property, generation);
    return generation;
}

bool replaced(const QPointer<QTableWidget>& table, quint64 generation) {
    return !table || table->property(fill_generation_property).toULongLong() != generation;
}

// Switches the table's updates back on however the fill ends, unless a newer fill owns it.
class UpdatesOffDuringFill {
public:
    explicit UpdatesOffDuringFill(QTableWidget* table) : table_(table) { table_->setUpdatesEnabled(false); }
    ~UpdatesOffDuringFill() {
        if (table_)
            table_->setUpdatesEnabled(true);
    }
    UpdatesOffDuringFill(const UpdatesOffDuringFill&) = delete;
    UpdatesOffDuringFill& operator=(const UpdatesOffDuringFill&) = delete;

private:
    QPointer<QTableWidget> table_;
};

// Columns fitted to their contents would be measured again over every row at each event pump,
// which makes a long fill quadratic (minutes for 20,000 rows). During the fill each column keeps
// its width; its own mode comes back at the end and fits it once. The header's own mode, which
// columns added later take, is never touched.
class ColumnsHeldDuringFill {
public:
    explicit ColumnsHeldDuringFill(QTableWidget* table) : table_(table) {
        QHeaderView* header = table->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            modes_.append(header->sectionResizeMode(c));
            header->setSectionResizeMode(c, QHeaderView::Interactive);
        }
    }
    ~ColumnsHeldDuringFill() {
        if (!table_)
            return;
        QHeaderView* header = table_->horizontalHeader();
        for (int c = 0; c < modes_.size() && c < header->count(); ++c)
            header->setSectionResizeMode(c, modes_[c]);
    }
    ColumnsHeldDuringFill(const ColumnsHeldDuringFill&) = delete;
    ColumnsHeldDuringFill& operator=(const ColumnsHeldDuringFill&) = delete;

private:
    QPointer<QTableWidget> table_;
    QList<QHeaderView::ResizeMode> modes_;
};

// A checkable item rather than a widget per row: a widget for each of 20,000 rows takes seconds.
// Screen readers read the item's accessible text as the cell's name; it is made when asked for.
class TickItem : public QTableWidgetItem {
public:
    TickItem(QString title, QString action) : title_(std::move(title)), action_(std::move(action)) {
        setFlags((flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        setCheckState(Qt::Unchecked);
    }
    // The state is part of the name: Orca 43 speaks the checked state only of cells with a
    // "toggle" action, and the toolkit names its action "Toggle".
    QVariant data(int role) const override {
        if (role == Qt::AccessibleTextRole)
            return spoken();
        return QTableWidgetItem::data(role);
    }
    // A tick changed on the focused cell (Space, a click) is spoken: the toolkit sends readers
    // no event for it. Ticks set by a button elsewhere stay silent.
    void setData(int role, const QVariant& value) override {
        const bool changed = role == Qt::CheckStateRole && value != QTableWidgetItem::data(role);
        QTableWidgetItem::setData(role, value);
        QTableWidget* table = tableWidget();
        if (changed && table && table->hasFocus() && table->currentItem() == this)
            platform::screen_reader_announcer().announce(table, spoken());
    }

private:
    QString spoken() const {
        const bool ticked = checkState() == Qt::Checked;
        return title_ + u' ' + action_ +
               (ticked ? QStringLiteral(", işaretli") : QStringLiteral(", işaretli değil"));
    }

    QString title_;
    QString action_;
};

QTableWidgetItem* make_tick_item(const sql::Row& row) {
    return tick_item(row.size() > 2 ? cell_text(row[2]) : QStringLiteral("Kitap"),
                     QStringLiteral("kitabını seç"));
}

// The copy state a cell names; within one cell "Rafta" wins over "OduncVerildi" over "Kayıp".
QString state_named_in(const QString& text) {
    for (const QString& state : {STATUS_RAFTA, STATUS_ODUNC_VERILDI, STATUS_KAYIP})
        if (text.contains(state))
            return state;
    return QString();
}

const QBrush& state_colour(const QString& state) {
    if (state == STATUS_RAFTA)
        return color_rafta;
    if (state == STATUS_ODUNC_VERILDI)
        return color_oduncte;
    if (state == STATUS_KAYIP)
        return color_kayip;
    return no_colour;
}

// The last copy state the row's cells name. Values beyond the last column are not shown but
// still name a state.
QString state_named_in_row(const QStringList& texts) {
    QString state;
    for (const QString& text : texts) {
        const QString named = state_named_in(text);
        if (!named.isEmpty())
            state = named;
    }
    return state;
}

// Puts the row's items in place, coloured before they enter the table: an item already in the
// table reports each change to the view. `fitted`, when given, notes the row's texts.
void put_row(QTableWidget* table, int r, const sql::Row& row, int offset, bool overdue,
             ResultTableWidget* fitted) {
    QStringList texts;
    texts.reserve(row.size());
    for (const QVariant& value : row.values())
        texts.append(cell_text(value));
    const QBrush& colour = overdue ? color_gecikmis : state_colour(state_named_in_row(texts));
    const int shown = static_cast<int>(std::min<qsizetype>(texts.size(), table->columnCount() - offset));
    for (int c = 0; c < shown; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        if (colour.style() != Qt::NoBrush)
            item->setBackground(colour);
        table->setItem(r, c + offset, item);
    }
    if (fitted)
        fitted->note_row(r, offset, texts);
}

// Removes the table's rows from the end, letting events through between steps. Answers false
// when a newer fill took the table meanwhile.
bool remove_old_rows(QTableWidget* table, const QPointer<QTableWidget>& guarded, quint64 generation) {
    while (table->rowCount() > 0) {
        table->setRowCount(std::max(0, table->rowCount() - rows_removed_between_event_pumps));
        if (table->rowCount() == 0)
            break;
        event_pump()();
        if (replaced(guarded, generation))
            return false;
    }
    return true;
}

} // namespace

QTableWidgetItem* tick_item(const QString& title, const QString& action) {
    return new TickItem(title, action);
}

QTableWidget* create(const QStringList& headers, const QString& accessible_name) {
    auto* table = new ResultTableWidget;
    table->setColumnCount(static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->setAccessibleName(accessible_name);
    return table;
}

QString cell_text(const QVariant& value) {
    return core::is_none(value) ? QString() : core::py_str(value);
}

void set_event_pump(EventPump pump) {
    event_pump() = pump ? std::move(pump) : EventPump([] { QApplication::processEvents(); });
}

void pump_events() {
    event_pump()();
}

void fill(QTableWidget* table, const sql::Rows& rows, bool overdue) {
    const QPointer<QTableWidget> guarded(table);
    const quint64 generation = start_fill(table);
    ColumnsHeldDuringFill columns_held(table);
    UpdatesOffDuringFill updates_off(table);
    auto* fitted = dynamic_cast<ResultTableWidget*>(table);
    if (fitted)
        fitted->forget_longest_rows();
    if (!remove_old_rows(table, guarded, generation) || rows.isEmpty())
        return;
    table->setRowCount(static_cast<int>(rows.size()));
    const int offset = table->columnCount() == tick_table_columns ? 1 : 0;
    for (int r = 0; r < rows.size(); ++r) {
        if (offset == 1)
            table->setItem(r, 0, make_tick_item(rows[r]));
        put_row(table, r, rows[r], offset, overdue, fitted);
        if (r % rows_between_event_pumps == 0) {
            event_pump()();
            if (replaced(guarded, generation))
                return;
        }
    }
}

} // namespace result_table
