/*
 * Exercises the charts page, the text summary dialog and its workbook export against a real window
 * and database. Each test seeds rows, asks for a drawing or a summary, waits until the pending
 * reads are done, and then compares the chart objects, tables or saved sheets with the figures the
 * seed must give. Drawing is asynchronous, so nothing on a canvas may be checked before the wait
 * for charts_done() has passed. The fixture is shared through window() and db(); its prompter
 * stands in for the user, recording each message or dialog and supplying the answers.
 */
#include "app/charts/chart_summary_dialog.h"
#include "pages/charts_page.h"
#include "services/chart_data.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "support/xlsx_reader.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Categories on the bar chart's category axis, in drawing order.
QStringList categories_of(QChartView* canvas, Qt::Orientation orientation) {
    // A bar chart also has a value axis, and an orientation may hold either kind, so the cast
    // picks out the category axis. With no such axis the result is an empty list, which fails a
    // comparison instead of crashing the run.
    const auto axes = canvas->chart()->axes(orientation);
    for (QAbstractAxis* axis : axes)
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            return categories->categories();
    return {};
}

// Reads the first bar set of the first series, which is enough for charts that draw one bar per
// category. An undrawn canvas has no series: value(0) then gives a null pointer, the cast keeps it
// null and the list stays empty.
QList<double> bar_values(QChartView* canvas) {
    QList<double> values;
    auto* bars = qobject_cast<QAbstractBarSeries*>(canvas->chart()->series().value(0));
    if (!bars)
        return values;
    // first() needs at least one set in the series; a series without sets breaks that
    // precondition.
    for (int i = 0; i < bars->barSets().first()->count(); ++i)
        values << bars->barSets().first()->at(i);
    return values;
}

} // namespace

// The window is built by the first call of window(), not by init(). A test can therefore seed the
// database before the window exists, or hold on to the window and change rows behind it.
class TestCharts : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init() before and cleanup() after each test function, so rows, renamed tables
    // and recorded prompts never reach the next test.
    void init() { fixture = std::make_unique<test::WindowFixture>(); }
    void cleanup() { fixture.reset(); }

    void empty_school_draws_untitled_plots();
    void charts_are_named_and_point_to_the_summary();
    void menu_row_draws_the_charts();
    void pie_starts_where_the_first_wedge_is_due();
    void old_charts_stay_until_the_newest_figures_come();
    void a_failed_read_redraws_the_charts_read_before_it();
    void closing_the_window_while_the_charts_are_read();
    void summary_of_an_empty_school();
    void a_failed_summary_read_says_why();
    void summary_tables_and_keyboard();
    void workbook_holds_the_sheets_that_have_rows();
    void workbook_without_data_only_warns();
    void cancelled_save_writes_nothing();

private:
    // Later calls return the window already built, so calling it repeatedly in one test is
    // harmless. After fixture->window has been reset, a further call would build a new one.
    AnaPencere& window() { return fixture->window ? *fixture->window : fixture->build(); }
    DatabaseManager& db() { return *fixture->db; }
    // Twelve classes with 12 down to 1 loans (class "C01" most), nine categories with 9 down to
    // 1 copies, and one title of 21 letters that sorts first.
    void seed_school();
    // Reads the summary directly and hands over an unshown dialog, so a test can look at its
    // tables and press its buttons without going through the window's own action and its pending
    // reads.
    std::unique_ptr<ChartSummaryDialog> open_summary();
    std::unique_ptr<test::WindowFixture> fixture;
};

// Class c gets 13 - c loans, so the classes hold 12 + 11 + ... + 1 = 78 loans, all lent on
// 2024-03-01. Each loan has a copy of its own, K1 to K78, without a category. The categories come
// from separate copies that are never lent, so the two sets of figures do not disturb each other.
void TestCharts::seed_school() {
    qint64 loan = 0;
    for (int c = 1; c <= 12; ++c) {
        // The number is padded to two digits, so that C02 sorts before C10 as text too.
        test::insert(db(),
                     test::StudentRow{c, "Ece", "Ak", QStringLiteral("C%1").arg(c, 2, 10, QChar(u'0'))});
        for (int l = 0; l < 13 - c; ++l) {
            // The counter runs on across the classes: C01 takes K1 to K12, C02 starts at K13. Loan
            // ids and copy ids thus share one number and stay unique.
            const QString id = QStringLiteral("K%1").arg(++loan);
            test::insert(db(), test::CopyRow{id, QVariant(),
                                             loan == 1 ? QStringLiteral("Açık deniz yolcusu 21") : id,
                                             QVariant(), QVariant()});
            test::insert(db(), test::LoanRow{loan, id, c, "2024-03-01", "2024-03-15", "2024-03-10"});
        }
    }
    // Category k gets 10 - k copies: nine for the first, one for the ninth, 45 in all. That total
    // is the base of the pie's percentages.
    for (int k = 1; k <= 9; ++k)
        for (int n = 0; n < 10 - k; ++n)
            test::insert(db(), test::CopyRow{QStringLiteral("T%1-%2").arg(k).arg(n), QVariant(), "Roman",
                                             QVariant(), QStringLiteral("Tür %1").arg(k)});
}

// With nothing to plot, a finished drawing leaves the canvases without title and series. The wait
// matters, since a canvas not drawn yet could look just the same.
void TestCharts::empty_school_draws_untitled_plots() {
    AnaPencere& w = window();
    w.grafikleri_ciz();
    QTRY_VERIFY_WITH_TIMEOUT(test::charts_done(w), test::patience_ms);
    for (QChartView* canvas :
         {w.canvas_siniflar.data(), w.canvas_trend.data(), w.canvas_kategori.data(), w.canvas_kitap.data()}) {
        QVERIFY(canvas->chart()->title().isEmpty());
        QVERIFY(canvas->chart()->series().isEmpty());
    }
}

// The charts are no Tab stops: each is named after its chart and points to the text summary.
void TestCharts::charts_are_named_and_point_to_the_summary() {
    // No drawing is asked for here: names, descriptions and focus policy must be in place as soon
    // as the window is built.
    AnaPencere& w = window();
    const QList<QPair<QChartView*, QString>> canvases{{w.canvas_siniflar, "En Çok Kitap Okuyan İlk 10 Sınıf"},
                                                      {w.canvas_trend, "Aylara Göre Kitap Okuma Trendi"},
                                                      {w.canvas_kategori, "Kitap Türü Dağılımı"},
                                                      {w.canvas_kitap, "En Çok Okunan 10 Kitap"}};
    for (const auto& [canvas, title] : canvases) {
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(canvas);
        QCOMPARE(seen->text(QAccessible::Name), title);
        QVERIFY(seen->text(QAccessible::Description).contains("Grafiksel Özeti Metin Olarak Oku"));
        QCOMPARE(canvas->focusPolicy(), Qt::NoFocus);
    }
}

void TestCharts::menu_row_draws_the_charts() {
    seed_school();
    AnaPencere& w = window();
    // Selecting the row is the only trigger. It has to switch the page and start the drawing by
    // itself, which is why grafikleri_ciz() is not called.
    w.menu_list->setCurrentRow(9);
    QCOMPARE(w.content_area->currentWidget(), w.page_grafik);
    QTRY_VERIFY_WITH_TIMEOUT(test::charts_done(w), test::patience_ms);
    QCOMPARE(w.canvas_siniflar->chart()->title(), QStringLiteral("En Çok Kitap Okuyan İlk 10 Sınıf"));
    // Twelve classes are seeded and ten are drawn: C11 with two loans and C12 with one fall off
    // the end.
    QCOMPARE(categories_of(w.canvas_siniflar, Qt::Horizontal),
             (QStringList{"C01", "C02", "C03", "C04", "C05", "C06", "C07", "C08", "C09", "C10"}));
    QCOMPARE(bar_values(w.canvas_siniflar).first(), 12.0);
    QCOMPARE(w.canvas_trend->chart()->title(), QStringLiteral("Aylara Göre Kitap Okuma Trendi"));
    // Loans in one month: one marker and no line segment to draw.
    auto* trend = qobject_cast<QLineSeries*>(w.canvas_trend->chart()->series().value(0));
    QVERIFY(trend);
    // All 78 loans fall in March 2024, so the month is one point. Its x is the local start of 1
    // March in milliseconds, the form a date axis works with, and its y is the loan count.
    QCOMPARE(trend->points(),
             QList<QPointF>{QPointF(qreal(QDate(2024, 3, 1).startOfDay().toMSecsSinceEpoch()), 78)});
    QCOMPARE(w.canvas_kitap->chart()->title(), QStringLiteral("En Çok Okunan 10 Kitap"));
    // Every title was read once: ties go by title, and the first is drawn on top (last), cut
    // to twenty letters.
    QCOMPARE(categories_of(w.canvas_kitap, Qt::Vertical),
             (QStringList{"K18", "K17", "K16", "K15", "K14", "K13", "K12", "K11", "K10",
                          "Açık deniz yolcusu 2.."}));
    QCOMPARE(w.canvas_kategori->chart()->title(), QStringLiteral("Kitap Türü Dağılımı"));
}

void TestCharts::pie_starts_where_the_first_wedge_is_due() {
    seed_school();
    AnaPencere& w = window();
    w.grafikleri_ciz();
    QTRY_VERIFY_WITH_TIMEOUT(test::charts_done(w), test::patience_ms);
    auto* pie = qobject_cast<QPieSeries*>(w.canvas_kategori->chart()->series().value(0));
    QVERIFY(pie);
    // Drawn last first: the first wedge ("Tür 1", 9 of 45) is the last slice.
    QStringList labels;
    // Prepending turns the drawing order round, so the list reads from the largest wedge down to
    // the collected rest.
    for (QPieSlice* slice : pie->slices())
        labels.prepend(slice->label());
    // The shares are out of 45: 9 gives 20.0, 8 gives 17.8, and so on down to 3, which gives 6.7.
    // The two smallest categories, 2 + 1 = 3 copies, are joined in the last label. The 78 lent
    // copies have no category and are not counted, or every share would be smaller.
    QCOMPARE(labels, (QStringList{"Tür 1 20.0%", "Tür 2 17.8%", "Tür 3 15.6%", "Tür 4 13.3%", "Tür 5 11.1%",
                                  "Tür 6 8.9%", "Tür 7 6.7%", "Diğer 6.7%"}));
    // The first slice drawn is the joined rest, which has a fixed grey of its own.
    QCOMPARE(pie->slices().first()->color(), QColor("#7f8c8d"));
    // 140 degrees counter-clockwise from three o'clock is -50 degrees clockwise from twelve:
    // the first wedge ends there after the full turn and runs counter-clockwise from it.
    QCOMPARE(pie->pieStartAngle(), -50.0);
    const QPieSlice* first = pie->slices().last();
    // The pie starts at -50 and makes a full turn, so its last slice ends at -50 + 360 = 310 and,
    // being 72 degrees wide, starts at 238.
    QCOMPARE(first->startAngle() + first->angleSpan(), 310.0);
    QCOMPARE(qRound(first->angleSpan()), 72); // 20 % of the turn
}

// While the figures are read the page says so and keeps its charts; of two drawings asked one
// after the other the second one's figures end on the page.
void TestCharts::old_charts_stay_until_the_newest_figures_come() {
    seed_school();
    AnaPencere& w = window();
    w.grafikleri_ciz();
    QTRY_VERIFY_WITH_TIMEOUT(test::charts_done(w), test::patience_ms);
    QCOMPARE(w.grafik_durum_label->text(), QString());
    // Kept to tell later whether the canvas still holds this very chart object; a redraw puts
    // another one in its place.
    QChart* drawn = w.canvas_siniflar->chart();

    w.grafikleri_ciz();
    // The extra loan arrives between the two requests. It is the only one in April, so a second
    // month on the trend proves that the later request's figures were drawn.
    test::insert(db(), test::LoanRow{1000, "K1", 12, "2024-04-01", "2024-04-15"});
    w.grafikleri_ciz();
    // The test has not waited since the two requests, so the page must still be in its reading
    // state: notice shown, old chart in place.
    QCOMPARE(w.grafik_durum_label->text(), QStringLiteral("Grafikler hazırlanıyor…"));
    QCOMPARE(w.canvas_siniflar->chart(), drawn);
    QTRY_VERIFY_WITH_TIMEOUT(test::charts_done(w), test::patience_ms);
    QCOMPARE(w.grafik_durum_label->text(), QString());
    auto* trend = qobject_cast<QLineSeries*>(w.canvas_trend->chart()->series().value(0));
    QVERIFY(trend);
    // March and April make two points, and the April point has a height of one.
    QCOMPARE(trend->count(), 2);
    QCOMPARE(trend->at(1).y(), 1.0);
    // The figures equal the window's own connection's reads.
    QCOMPARE(bar_values(w.canvas_siniflar), services::charts::top_classes(db().get_stats_by_class()).values);
}

// The copies gone, the class and month charts are redrawn, the categories drawn empty (their read
// answers none) and the most-read titles, whose read fails, stay as they were: the failure goes to
// the handling of uncaught errors, as when the page read in the window's thread.
void TestCharts::a_failed_read_redraws_the_charts_read_before_it() {
    seed_school();
    AnaPencere& w = window();
    w.grafikleri_ciz();
    QTRY_VERIFY_WITH_TIMEOUT(test::charts_done(w), test::patience_ms);
    QChart* titles = w.canvas_kitap->chart();
    QChart* classes = w.canvas_siniflar->chart();
    // Renaming the table makes reads that name it fail while loans and students stay readable, so
    // one drawing meets successful and failing reads together.
    test::raw_conn(db()).execute(QStringLiteral("ALTER TABLE Kitaplar RENAME TO Kitaplar_eski"));
    w.grafikleri_ciz();
    QTRY_VERIFY_WITH_TIMEOUT(test::charts_done(w), test::patience_ms);
    // The earlier pointer is only compared here, never followed, since its chart has been
    // replaced.
    QVERIFY(w.canvas_siniflar->chart() != classes);
    // The class chart does not need the missing table and still gets its ten classes.
    QCOMPARE(categories_of(w.canvas_siniflar, Qt::Horizontal).size(), 10);
    QVERIFY(w.canvas_kategori->chart()->series().isEmpty());
    QCOMPARE(w.canvas_kitap->chart(), titles);
    // The failure is reported once, and the reading notice is cleared even though not every read
    // succeeded.
    QCOMPARE(fixture->prompter->titles(), QStringList{"Beklenmeyen Hata"});
    QCOMPARE(w.grafik_durum_label->text(), QString());
}

// The window is destroyed right after the request, with no wait in between. Results or errors that
// arrive later must find no window to touch and raise no prompt.
void TestCharts::closing_the_window_while_the_charts_are_read() {
    seed_school();
    window().grafikleri_ciz();
    fixture->window.reset();
    // Events queued by the abandoned reads get a chance to be delivered before the prompter is
    // checked; without these rounds the check could pass too early.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QVERIFY(fixture->prompter->shown.isEmpty());
}

// The caller owns the dialog. As a local of the test it is deleted before cleanup() drops the
// fixture and the window that was passed to it.
std::unique_ptr<ChartSummaryDialog> TestCharts::open_summary() {
    return std::make_unique<ChartSummaryDialog>(services::charts::SummaryData::read(test::raw_conn(db())),
                                                &window());
}

void TestCharts::summary_of_an_empty_school() {
    AnaPencere& w = window();
    QString title;
    QList<QStringList> first_rows;
    // The hook runs while the dialog is open, so all that is compared later is copied out here;
    // the dialog is not used after the hook returns. The cast relies on the summary being the only
    // dialog this test opens.
    fixture->prompter->on_dialog = [&](QDialog& dialog) {
        title = dialog.windowTitle();
        for (QTableWidget* table : static_cast<ChartSummaryDialog&>(dialog).tables)
            first_rows << QStringList{QString::number(table->rowCount()), table->item(0, 0)->text()};
        return QDialog::Accepted;
    };
    w.islem_grafik_ozeti_goster();
    QTRY_VERIFY_WITH_TIMEOUT(test::reads_done(w.summary_reads), test::patience_ms);
    QCOMPARE(title, QStringLiteral("Grafiksel Veri Özeti (Erişilebilir Tablolar)"));
    // A table without data still has one row, which says so. A screen reader thus finds a sentence
    // instead of an empty grid.
    const QStringList none{"1", "Veri bulunamadı."};
    QCOMPARE(first_rows, (QList<QStringList>{none, none, none, none}));
}

void TestCharts::a_failed_summary_read_says_why() {
    AnaPencere& w = window();
    // The class figures need the students, so the renamed table makes the summary read fail. The
    // message must carry the database's own reason after the fixed first line.
    test::raw_conn(db()).execute(QStringLiteral("ALTER TABLE Ogrenciler RENAME TO Ogrenciler_eski"));
    w.islem_grafik_ozeti_goster();
    QTRY_VERIFY_WITH_TIMEOUT(test::reads_done(w.summary_reads), test::patience_ms);
    QCOMPARE(fixture->prompter->titles(), QStringList{"Hata"});
    QVERIFY(
        fixture->prompter->shown.first().text.startsWith("Veri özeti oluşturulurken hata:\nno such table"));
}

void TestCharts::summary_tables_and_keyboard() {
    test::insert(db(), test::StudentRow{1, "Ece", "Ak", QVariant()});
    // Each id serves as its category too, so three copies give three categories of one copy each:
    // 1 / 3 is 33.3 percent, with the percent sign written in front.
    for (const char* kind : {"A", "B", "C"})
        test::insert(db(), test::CopyRow{kind, QVariant(), "Kitap", QVariant(), QString::fromLatin1(kind)});
    test::insert(db(), test::LoanRow{1, "A", 1, "2024-03-01", "2024-03-15"});
    auto dialog = open_summary();
    QTableWidget* classes = dialog->tables[0];
    // A student without a class is counted under the text None in the dialog, while the workbook
    // leaves that cell empty.
    QCOMPARE(classes->item(0, 0)->text(), QStringLiteral("None"));
    QCOMPARE(classes->item(0, 1)->text(), QStringLiteral("1"));
    QTableWidget* categories = dialog->tables[2];
    QCOMPARE(categories->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(categories->item(r, 2)->text(), QStringLiteral("%33.3"));
    QCOMPARE(dialog->tables[3]->accessibleName(), QStringLiteral("En Çok Okunan 10 Kitap Tablosu"));
    QVERIFY(dialog->btn_kapat->isDefault());

    dialog->show();
    // Key presses go to the focus widget, and there is none until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    dialog->tables[0]->setFocus();
    QList<QWidget*> order{dialog->tables[0]};
    // Five presses lead from the first table through the other three to the two buttons. Each
    // table must let Tab out instead of moving it from cell to cell. The focus widget is asked for
    // anew each time, as each press moves it.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget();
    }
    QCOMPARE(order, (QList<QWidget*>{dialog->tables[0], dialog->tables[1], dialog->tables[2],
                                     dialog->tables[3], dialog->btn_excel, dialog->btn_kapat}));
}

void TestCharts::workbook_holds_the_sheets_that_have_rows() {
    // Loans of a class-less student and no category: three sheets.
    test::insert(db(), test::StudentRow{1, "Ece", "Ak", QVariant()});
    test::insert(db(), test::CopyRow{"K1", QVariant(), "=1+1"});
    test::insert(db(), test::LoanRow{1, "K1", 1, "2024-03-01", "2024-03-15"});
    test::insert(db(), test::LoanRow{2, "K1", 1, "2024-04-02", "2024-04-15"});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ozet.xlsx"));
    // The prompter hands this path back as the answer to the save question.
    fixture->prompter->save_path = path;
    auto dialog = open_summary();
    dialog->btn_excel->click();
    // Two prompts in this order: the question for the path, whose recorded text is the suggested
    // file name, then the success notice.
    QCOMPARE(fixture->prompter->titles(), (QStringList{"Excel'e Kaydet", "Başarılı"}));
    QCOMPARE(fixture->prompter->shown.first().text, QStringLiteral("Grafik_Ozetleri_Erisilebilir.xlsx"));

    const QList<test::SheetCells> sheets = test::read_xlsx(path);
    QStringList names;
    for (const auto& sheet : sheets)
        names << sheet.name;
    QCOMPARE(names, (QStringList{"Sınıflar", "Aylık Trend", "Popüler Kitaplar"}));
    // The reader marks each cell with its type, s: for text and n: for a number. Counts must be
    // stored as numbers, so that the sheet can calculate with them.
    QCOMPARE(sheets[0].rows, (QList<QStringList>{{"s:Sınıf", "s:Okunan Kitap"}, {"", "n:2"}}));
    QCOMPARE(sheets[1].rows,
             (QList<QStringList>{{"s:Ay", "s:Okunan Kitap"}, {"s:2024-03", "n:1"}, {"s:2024-04", "n:1"}}));
    // A title that looks like a formula stays text.
    QCOMPARE(sheets[2].rows, (QList<QStringList>{{"s:Kitap Adı", "s:Toplam Okunma"}, {"s:=1+1", "n:2"}}));
    // Saving again replaces the workbook.
    dialog->btn_excel->click();
    // Still three sheets: the second save did not append to the first one's file.
    QCOMPARE(test::read_xlsx(path).size(), 3);
}

void TestCharts::workbook_without_data_only_warns() {
    QTemporaryDir dir;
    fixture->prompter->save_path = dir.filePath(QStringLiteral("bos.xlsx"));
    auto dialog = open_summary();
    dialog->btn_excel->click();
    // One prompt in all means the check for data comes before the question for a path, so the user
    // is never asked to name a file that cannot be filled.
    QCOMPARE(fixture->prompter->shown.size(), 1);
    QCOMPARE(fixture->prompter->shown.first().kind + "|" + fixture->prompter->shown.first().text,
             QStringLiteral("warning|Dışa aktarılacak veri bulunmuyor."));
    QVERIFY(!QFile::exists(fixture->prompter->save_path));
}

void TestCharts::cancelled_save_writes_nothing() {
    // One copy with a category gives the export a row to write. Without it the warning about
    // missing data would come first and the save question would never be reached.
    test::insert(db(), test::CopyRow{"K1", QVariant(), "Kitap", QVariant(), "Roman"});
    fixture->prompter->save_path = QString();
    auto dialog = open_summary();
    dialog->btn_excel->click();
    // The question is the only prompt: neither a success notice nor an error follows a cancelled
    // save.
    QCOMPARE(fixture->prompter->titles(), QStringList{"Excel'e Kaydet"});
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
