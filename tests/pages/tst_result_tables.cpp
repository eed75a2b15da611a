/*
 * Pins down how result_table creates and fills its tables: cell texts, row colours, the tick
 * column, column widths and behaviour while a long fill lets events through. Small helpers build
 * rows and tables, and each test reads the outcome from the QTableWidget itself. The event pump is
 * the way into a running fill: tests replace it with a lambda that records the table's state,
 * starts another fill of the same table or throws. That pump is shared by all tables, so a test
 * that replaces it first creates a PumpGuard.
 */
#include "../app/recording_announcer.h"
#include "pages/result_table.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <stdexcept>

namespace {

// Names the values c0, c1 and so on, because a sql::Row needs column names. These tests depend on
// the position of a value, not on its name.
sql::Row row_of(const QVariantList& values) {
    QStringList names;
    for (int i = 0; i < values.size(); ++i)
        names << QStringLiteral("c%1").arg(i);
    return sql::Row(std::make_shared<const QStringList>(names), values);
}

// Makes one-column rows whose text tells which fill they came from: a count of 2 with prefix "new"
// gives "new0" and "new1".
sql::Rows numbered_rows(int count, const QString& prefix) {
    sql::Rows rows;
    for (int i = 0; i < count; ++i)
        rows << row_of(QVariantList{QString(prefix + QString::number(i))});
    return rows;
}

// Headings are H0, H1 and so on. The factory returns a raw pointer to a table without a parent, so
// the unique_ptr takes ownership.
std::unique_ptr<QTableWidget> table_with_columns(int columns) {
    QStringList headers;
    for (int i = 0; i < columns; ++i)
        headers << QStringLiteral("H%1").arg(i);
    return std::unique_ptr<QTableWidget>(result_table::create(headers, QStringLiteral("Tablo")));
}

// Gives the colour as "#rrggbb", or an empty string when the cell has no item or no brush. Without
// the NoBrush check, an unpainted cell would report the default brush's colour.
QString background_of(QTableWidget& table, int row, int column) {
    const QTableWidgetItem* item = table.item(row, column);
    if (!item || item->background().style() == Qt::NoBrush)
        return QString();
    return item->background().color().name();
}

// Restores the real event pump after each test.
struct PumpGuard {
    // The destructor also runs when a failed QCOMPARE returns early from the test. Otherwise a
    // later test's fill would call a lambda whose captured locals are gone.
    ~PumpGuard() { result_table::set_event_pump({}); }
};

} // namespace

class TestResultTables : public QObject {
    Q_OBJECT

private slots:
    void factory_makes_read_only_fitted_table();
    void empty_header_table_takes_columns_set_later();
    void cell_texts_data();
    void cell_texts();
    void row_colours_data();
    void row_colours();
    void eight_columns_get_a_tick_box_data();
    void eight_columns_get_a_tick_box();
    void empty_fill_clears_rows_and_keeps_headers();
    void events_are_handled_every_fifty_rows();
    void old_rows_go_in_steps_between_events();
    void newer_fill_of_the_same_table_wins_data();
    void newer_fill_of_the_same_table_wins();
    void updates_come_back_when_a_fill_fails();
    void columns_are_fitted_once_after_the_fill();
    void long_tables_fit_every_rows_text_data();
    void long_tables_fit_every_rows_text();
    void columns_added_after_a_fill_take_the_headers_own_mode_data();
    void columns_added_after_a_fill_take_the_headers_own_mode();
};

void TestResultTables::factory_makes_read_only_fitted_table() {
    const std::unique_ptr<QTableWidget> table(result_table::create(
        {QStringLiteral("Okul No"), QStringLiteral("Ad")}, QStringLiteral("Öğrenciler")));
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Okul No"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Ad"));
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!table->tabKeyNavigation());
    QCOMPARE(table->accessibleName(), QStringLiteral("Öğrenciler"));
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(1), QHeaderView::ResizeToContents);
    // With sorting on, a QTableWidget may move a row as soon as an item is set, and the rest of
    // that row's cells would land elsewhere.
    QVERIFY(!table->isSortingEnabled());
}

void TestResultTables::empty_header_table_takes_columns_set_later() {
    auto table = table_with_columns(0);
    QCOMPARE(table->columnCount(), 0);
    // These columns did not exist when the factory set up the header, so the resize mode has to
    // hold for the whole header, not just for the sections present at creation.
    table->setColumnCount(5);
    result_table::fill(table.get(), {row_of(QVariantList{1, 2, 3, 4, 5})});
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("5"));
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(4), QHeaderView::ResizeToContents);
}

void TestResultTables::cell_texts_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("integer") << QVariant(qint64(3)) << "3";
    // A real keeps its decimal part even when it is zero; QVariant's own conversion to text would
    // give "0".
    QTest::newRow("real zero") << QVariant(0.0) << "0.0";
    QTest::newRow("real") << QVariant(12.5) << "12.5";
    QTest::newRow("text") << QVariant(QStringLiteral("Şule")) << "Şule";
}

void TestResultTables::cell_texts() {
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    auto table = table_with_columns(2);
    result_table::fill(table.get(), {row_of(QVariantList{value, QStringLiteral("x")})});
    QCOMPARE(table->item(0, 0)->text(), text);
}

// The state is looked for inside the text of every value, so a book title containing "Kayıp"
// colours its row too. Within one value "Rafta" goes before "Kayıp"; between values the later one
// decides. The overdue flag overrides both.
void TestResultTables::row_colours_data() {
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("overdue");
    QTest::addColumn<QString>("colour");
    QTest::newRow("no state") << QVariantList{QStringLiteral("a"), QStringLiteral("b")} << false << "";
    QTest::newRow("title naming lost")
        << QVariantList{QStringLiteral("Kayıp Şehir"), QStringLiteral("x")} << false << "#f8d7da";
    QTest::newRow("shelf wins within one cell")
        << QVariantList{QStringLiteral("Rafta ve Kayıp"), QStringLiteral("x")} << false << "#d4edda";
    QTest::newRow("later cell decides")
        << QVariantList{QStringLiteral("Rafta"), QStringLiteral("OduncVerildi")} << false << "#fff3cd";
    // Three values go into a two-column table: the third is not shown, yet it still sets the
    // colour.
    QTest::newRow("state beyond the last column")
        << QVariantList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Rafta")} << false
        << "#d4edda";
    QTest::newRow("overdue mark beats the state")
        << QVariantList{QStringLiteral("Rafta"), QStringLiteral("x")} << true << "#f5c6cb";
}

void TestResultTables::row_colours() {
    QFETCH(QVariantList, values);
    QFETCH(bool, overdue);
    QFETCH(QString, colour);
    auto table = table_with_columns(2);
    // The last argument marks the whole fill as overdue, not a single row.
    result_table::fill(table.get(), {row_of(values)}, overdue);
    QCOMPARE(background_of(*table, 0, 0), colour);
    QCOMPARE(background_of(*table, 0, 1), colour);
    // A surplus value must not widen the table.
    QCOMPARE(table->columnCount(), 2);
}

// Exactly eight columns turn the first one into a tick box and move the values one to the right,
// so a full row has seven values. The box is named after the third value, here the title; the
// one-value row has none and falls back to "Kitap".
void TestResultTables::eight_columns_get_a_tick_box_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("box_name"); // empty: no tick column
    const QVariantList book{QStringLiteral("SLV0001"),  QStringLiteral("978"), QStringLiteral("Çalıkuşu"),
                            QStringLiteral("Güntekin"), QStringLiteral("A1"),  QStringLiteral("Rafta"),
                            QStringLiteral("http://k")};
    QTest::newRow("book list") << 8 << book << "Çalıkuşu kitabını seç";
    QTest::newRow("short row") << 8 << QVariantList{QStringLiteral("SLV0002")} << "Kitap kitabını seç";
    QTest::newRow("seven columns") << 7 << book << "";
    QTest::newRow("nine columns") << 9 << book << "";
}

void TestResultTables::eight_columns_get_a_tick_box() {
    QFETCH(int, columns);
    QFETCH(QVariantList, values);
    QFETCH(QString, box_name);
    auto table = table_with_columns(columns);
    result_table::fill(table.get(), {row_of(values)});
    QTableWidgetItem* tick = table->item(0, 0);
    // At other widths column 0 is an ordinary cell holding the first value, with no check state at
    // all.
    if (box_name.isEmpty()) {
        QVERIFY(tick->data(Qt::CheckStateRole).isNull());
        QCOMPARE(table->item(0, 0)->text(), values.first().toString());
        return;
    }
    QVERIFY(tick->flags().testFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    QCOMPARE(tick->checkState(), Qt::Unchecked);
    // What a screen reader reads for the tick's cell.
    QAccessibleInterface* cell =
        QAccessible::queryAccessibleInterface(table.get())->tableInterface()->cellAt(0, 0);
    QCOMPARE(cell->text(QAccessible::Name), box_name + QStringLiteral(", işaretli değil"));
    QVERIFY(cell->state().checkable);
    QVERIFY(tick->text().isEmpty());
    QCOMPARE(table->item(0, 1)->text(), values.first().toString());

    // The state is in the name, and a tick changed on the focused cell is spoken; a tick set
    // from elsewhere is not.
    test::ScopedAnnouncer announcer;
    // The table is not shown or focused yet, so neither of these two changes may be announced.
    // They also leave the box unticked, which is where the key press below starts.
    tick->setCheckState(Qt::Checked);
    QCOMPARE(cell->text(QAccessible::Name), box_name + QStringLiteral(", işaretli"));
    tick->setCheckState(Qt::Unchecked);
    QVERIFY(announcer.recorder->announced.isEmpty());
    table->show();
    // Keyboard focus needs an active window; without this wait the focus set next might not take
    // effect.
    QVERIFY(QTest::qWaitForWindowActive(table.get()));
    table->setFocus();
    table->setCurrentCell(0, 0);
    QTest::keyClick(table.get(), Qt::Key_Space);
    QCOMPARE(tick->checkState(), Qt::Checked);
    // Comparing the whole list proves that one key press gives exactly one announcement.
    QCOMPARE(announcer.recorder->texts(), QStringList{box_name + QStringLiteral(", işaretli")});
    QTest::keyClick(table.get(), Qt::Key_Space);
    QCOMPARE(announcer.recorder->texts().last(), box_name + QStringLiteral(", işaretli değil"));
}

// An empty result takes a short path that must still remove the old rows and leave painting
// switched on.
void TestResultTables::empty_fill_clears_rows_and_keeps_headers() {
    auto table = table_with_columns(2);
    result_table::fill(table.get(), numbered_rows(3, QStringLiteral("r")));
    result_table::fill(table.get(), {});
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("H1"));
    QVERIFY(table->updatesEnabled());
}

void TestResultTables::events_are_handled_every_fifty_rows() {
    PumpGuard restore;
    auto table = table_with_columns(1);
    QList<int> rows_when_pumped;
    result_table::set_event_pump([&] {
        // Counts the leading rows that already have an item, so rows that exist but are still
        // empty are left out.
        int filled = 0;
        while (filled < table->rowCount() && table->item(filled, 0))
            ++filled;
        rows_when_pumped << filled;
    });
    result_table::fill(table.get(), numbered_rows(120, QStringLiteral("r")));
    // The pump runs after row indexes 0, 50 and 100, when 1, 51 and 101 rows are filled. The first
    // call comes at once, not after fifty rows.
    QCOMPARE(rows_when_pumped, (QList<int>{1, 51, 101}));
    QCOMPARE(table->rowCount(), 120);
}

void TestResultTables::old_rows_go_in_steps_between_events() {
    // Deleting the items of a long table at once froze the window before the first event.
    PumpGuard restore;
    auto table = table_with_columns(2);
    // This fill runs before the recording pump is set, so its own events do not enter the list.
    result_table::fill(table.get(), numbered_rows(2500, QStringLiteral("old")));
    QList<int> rows_when_pumped;
    result_table::set_event_pump([&] { rows_when_pumped << table->rowCount(); });
    result_table::fill(table.get(), numbered_rows(3, QStringLiteral("new")));
    QVERIFY(!rows_when_pumped.isEmpty());
    // At the first pump some old rows must be gone and some must remain. A count of 2500 would
    // mean no removal had begun, and 3 or less that all of it was done in one go.
    QVERIFY2(rows_when_pumped.first() > 3 && rows_when_pumped.first() < 2500,
             qPrintable(QString::number(rows_when_pumped.first())));
    QCOMPARE(table->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(table->item(r, 0)->text(), QStringLiteral("new%1").arg(r));
}

// Without old rows the first pump comes while new rows are being added. With 2500 it comes while
// the old ones are still being removed, so the outer fill has to notice the newer one in both
// phases.
void TestResultTables::newer_fill_of_the_same_table_wins_data() {
    QTest::addColumn<int>("old_rows");
    QTest::newRow("while filling") << 0;
    QTest::newRow("while the old rows go") << 2500;
}

void TestResultTables::newer_fill_of_the_same_table_wins() {
    QFETCH(int, old_rows);
    PumpGuard restore;
    auto table = table_with_columns(1);
    result_table::fill(table.get(), numbered_rows(old_rows, QStringLiteral("older")));
    bool refilled = false;
    result_table::set_event_pump([&] {
        // A keystroke handled in the middle of the fill asks for another fill of the same table.
        if (!refilled) {
            // Set before the inner fill, because that fill pumps events too and would otherwise
            // start another one without end.
            refilled = true;
            result_table::fill(table.get(), numbered_rows(3, QStringLiteral("new")));
        }
    });
    result_table::fill(table.get(), numbered_rows(120, QStringLiteral("old")));
    // When the inner fill returns, the outer one resumes and must stop without touching the table:
    // 3 rows remain, not 120.
    QCOMPARE(table->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(table->item(r, 0)->text(), QStringLiteral("new%1").arg(r));
    QVERIFY(table->updatesEnabled());
}

void TestResultTables::updates_come_back_when_a_fill_fails() {
    PumpGuard restore;
    auto table = table_with_columns(1);
    // The exception leaves fill() midway, while painting of the table is switched off.
    result_table::set_event_pump([] { throw std::runtime_error("pump failed"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             result_table::fill(table.get(), numbered_rows(5, QStringLiteral("r"))));
    // If updates stayed off, the table would no longer repaint, although the caller could handle
    // the exception.
    QVERIFY(table->updatesEnabled());
}

void TestResultTables::columns_are_fitted_once_after_the_fill() {
    // Fitting columns at every pump measures all rows filled so far each time: a long fill would
    // take minutes. The widths hold during the fill and are fitted when it ends, also when a
    // newer fill replaced it or a pump failed.
    PumpGuard restore;
    auto table = table_with_columns(2);
    QHeaderView* header = table->horizontalHeader();
    QList<QHeaderView::ResizeMode> modes_while_filling;
    bool refilled = false;
    result_table::set_event_pump([&] {
        // Recorded before the inner fill starts, so the outer fill's own mode is in the list. The
        // inner fill has 60 rows, enough for a second pump at row index 50.
        modes_while_filling << header->sectionResizeMode(1);
        if (!refilled) {
            refilled = true;
            result_table::fill(table.get(), numbered_rows(60, QStringLiteral("new")));
        }
    });
    result_table::fill(table.get(), numbered_rows(120, QStringLiteral("old")));
    // std::all_of is true for an empty list, so without this check the test would pass even if the
    // pump never ran.
    QVERIFY(!modes_while_filling.isEmpty());
    QVERIFY(std::all_of(modes_while_filling.cbegin(), modes_while_filling.cend(),
                        [](QHeaderView::ResizeMode m) { return m == QHeaderView::Interactive; }));
    // The inner fill began while the header was already Interactive, yet both columns must end in
    // the mode they had before the outer fill.
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::ResizeToContents);

    result_table::set_event_pump([] { throw std::runtime_error("pump failed"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             result_table::fill(table.get(), numbered_rows(5, QStringLiteral("r"))));
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::ResizeToContents);
}

// Row 3 is among the rows on screen in a table 300 pixels high, while row 1400 is far below them.
// The eight-column case adds the tick box, which shifts the title by one column.
void TestResultTables::long_tables_fit_every_rows_text_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("wide_row");
    QTest::newRow("on screen") << 7 << 3;
    QTest::newRow("far below the screen") << 7 << 1400;
    QTest::newRow("ticked, far below") << 8 << 1400;
}

void TestResultTables::long_tables_fit_every_rows_text() {
    // A long table is fitted from the rows on screen and each column's longest texts, not by
    // measuring every row; a title far down the list still shows whole.
    QFETCH(int, columns);
    QFETCH(int, wide_row);
    PumpGuard restore;
    // An empty function would bring back the real pump, so a lambda that does nothing is set to
    // keep events out of the fill.
    result_table::set_event_pump([] {});
    auto table = table_with_columns(columns);
    table->resize(600, 300);
    table->show();
    const QString wide = QStringLiteral("Çok uzun bir kitap adı ").repeated(4);
    sql::Rows rows;
    for (int i = 0; i < 1500; ++i)
        rows << row_of({QStringLiteral("K%1").arg(i), QStringLiteral("978"),
                        i == wide_row ? wide : QStringLiteral("Ad"), QStringLiteral("Yazar"),
                        QStringLiteral("R-1"), QStringLiteral("Rafta"), QVariant()});
    result_table::fill(table.get(), rows);
    QApplication::processEvents();
    // The title is the third of seven values: column 2 in a seven-column table, and column 3 in an
    // eight-column one, behind the tick box.
    const int title_column = columns - 5;
    QCOMPARE(table->item(wide_row, title_column)->text(), wide);
    // Strictly wider than the bare text, since a cell also needs room for its margins.
    QVERIFY(table->horizontalHeader()->sectionSize(title_column) >
            QFontMetrics(table->font()).horizontalAdvance(wide));
    // Fitting to the contents must not make a column narrower than its own heading needs.
    QVERIFY(table->horizontalHeader()->sectionSize(0) >= table->horizontalHeader()->sectionSizeHint(0));
}

// Fixed stands for a caller that chose its own mode: the fill must give that back, not force
// ResizeToContents.
void TestResultTables::columns_added_after_a_fill_take_the_headers_own_mode_data() {
    QTest::addColumn<QHeaderView::ResizeMode>("mode");
    QTest::newRow("fitted, as made") << QHeaderView::ResizeToContents;
    QTest::newRow("locked by the caller") << QHeaderView::Fixed;
}

void TestResultTables::columns_added_after_a_fill_take_the_headers_own_mode() {
    // A page that changes its columns per report adds them after the table was filled.
    QFETCH(QHeaderView::ResizeMode, mode);
    auto table = table_with_columns(2);
    QHeaderView* header = table->horizontalHeader();
    // The overload without a section index sets the header's default mode, which sections added
    // later take over.
    header->setSectionResizeMode(mode);
    result_table::fill(table.get(), numbered_rows(3, QStringLiteral("r")));
    // Columns 2 and 3 are created after the fill has restored the mode. If it restored only the
    // existing sections, the new ones could come up Interactive.
    table->setColumnCount(4);
    for (int c = 0; c < 4; ++c)
        QCOMPARE(header->sectionResizeMode(c), mode);
}

QTEST_MAIN(TestResultTables)
#include "tst_result_tables.moc"
