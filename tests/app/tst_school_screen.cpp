// The screens a librarian reads on a common school screen of 1366 x 768: each test runs on an
// offscreen screen of that size and checks that the texts fit the places they are drawn in.
#include "app/fines/disiplin_gecmisi_dialog.h"
#include "app/fines/whatsapp_dialog.h"
#include "support/circulation_rows.h"
#include "support/patience.h"
#include "support/raw_sql.h"
#include "window_fixture.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace test;

namespace {

// A cell's text on one line, with the room a cell keeps around its text.
int text_width(const QWidget* view, const QString& text) {
    return view->fontMetrics().horizontalAdvance(text) +
           2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
}

// The header texts and cell texts of `view` that do not fit their column on one line.
QStringList cut_texts(const QTableView* view) {
    QStringList cut;
    const QAbstractItemModel* model = view->model();
    const QHeaderView* header = view->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (view->columnWidth(c) < text_width(header, title))
            cut << QStringLiteral("header %1 (%2 px)").arg(title).arg(view->columnWidth(c));
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            if (view->columnWidth(c) < text_width(view, text))
                cut << QStringLiteral("%1 (%2 px)").arg(text).arg(view->columnWidth(c));
        }
    }
    return cut;
}

// Rows lower than one line of text with its accents (the dots of "Ö" stand above the capitals).
QStringList low_rows(const QTableView* view) {
    QStringList low;
    const int needed = view->fontMetrics().boundingRect(QStringLiteral("ÖMER Çğ")).height();
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->rowHeight(r) < needed)
            low << QStringLiteral("row %1: %2 < %3 px").arg(r).arg(view->rowHeight(r)).arg(needed);
    return low;
}

// The texts a chart canvas draws (an axis shortens a label that does not fit its place).
QStringList drawn_texts(QChartView* canvas) {
    QStringList texts;
    for (QGraphicsItem* item : canvas->scene()->items())
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
            texts << text->toPlainText();
    return texts;
}

QStringList categories_of(QChartView* canvas) {
    for (QAbstractAxis* axis : canvas->chart()->axes(Qt::Vertical))
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            return categories->categories();
    return {};
}

void run_sql(DatabaseManager& db, const QString& statement, const sql::Params& params = {}) {
    raw_conn(db).execute(statement, params);
    raw_conn(db).commit();
}

// A window maximised on a school's desktop of 1366 x 768: the task bar (40 px) and the title
// bar (28 px) leave it 700 px of height.
bool show_maximised(QWidget& window) {
    window.resize(1366, 700);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// A dialog at the size it opens with, drawn on the screen.
bool show_and_wait(QWidget& widget) {
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

} // namespace

class TestSchoolScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(screen.size(), QSize(1366, 768));
    }
    void init() { fixture = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture.reset(); }

    // The most-read chart on a maximised window: every bar keeps its shortened title as its
    // label, and a bar's tool tip gives the whole title and its count.
    void chart_titles_are_drawn_whole() {
        DatabaseManager& db = *fixture->db;
        qint64 loan = 0;
        for (int t = 0; t < 10; ++t) {
            const QString id = QStringLiteral("U%1").arg(t);
            insert(db, StudentRow{t + 1, "Ece", "Ak", "9/A"});
            insert(db,
                   CopyRow{id, QVariant(), QStringLiteral("%1. ŞÖLEN ÖYKÜLERİ ÇAĞDAŞ TÜRK EDEBİYATI").arg(t),
                           QVariant(), QVariant()});
            for (int l = 0; l <= t; ++l)
                insert(db, LoanRow{++loan, id, t + 1, "2024-03-01", "2024-03-15", "2024-03-10"});
        }
        AnaPencere& w = fixture->build();
        QVERIFY(show_maximised(w));
        w.menu_list->setCurrentRow(9);
        QTRY_VERIFY_WITH_TIMEOUT(charts_done(w), patience_ms);
        QTRY_VERIFY_WITH_TIMEOUT(w.canvas_kitap->chart()->plotArea().height() > 0, patience_ms);
        QCoreApplication::processEvents();
        const QStringList labels = categories_of(w.canvas_kitap);
        QCOMPARE(labels.size(), 10);
        QCOMPARE(labels.last(), QStringLiteral("9. ŞÖLEN ÖYKÜLERİ ÇA.."));
        const QStringList drawn = drawn_texts(w.canvas_kitap);
        for (const QString& label : labels)
            QVERIFY2(drawn.contains(label), qPrintable(drawn.join(QStringLiteral(" | "))));

        auto* bars = qobject_cast<QHorizontalBarSeries*>(w.canvas_kitap->chart()->series().value(0));
        QVERIFY(bars);
        emit bars->hovered(true, 9, bars->barSets().first());
        QCOMPARE(w.canvas_kitap->toolTip(), QStringLiteral("9. ŞÖLEN ÖYKÜLERİ ÇAĞDAŞ TÜRK EDEBİYATI: 10"));
        emit bars->hovered(false, 9, bars->barSets().first());
        QVERIFY(w.canvas_kitap->toolTip().isEmpty());
    }

    // Both ledger dialogs as they open: every header and cell on one line in its column.
    void ledger_texts_fit_their_columns_data() {
        QTest::addColumn<bool>("all_students");
        QTest::newRow("one student") << false;
        QTest::newRow("all students") << true;
    }
    void ledger_texts_fit_their_columns() {
        QFETCH(bool, all_students);
        DatabaseManager& db = *fixture->db;
        insert(db, StudentRow{1, "Ömer Faruk", "Karakaşoğlu", "11/B"});
        const QString ledger =
            QStringLiteral("INSERT INTO DisiplinKayitlari (ogrenci_id, islem_tarihi, islem_tipi, "
                           "aciklama, xp_degeri, tl_degeri) VALUES (1, ?, ?, ?, ?, ?)");
        run_sql(db, ledger, {"2025-03-01 09:00:00", "Otomatik Ceza", "Gecikme: Çalıkuşu (12 gün)", 0, 6.0});
        run_sql(
            db, ledger,
            {"2025-03-02 09:00:00", "Toplu Disiplin/Tahsilat İşlemi", "Nakit ödeme ve XP silme", 120, 6.0});
        std::unique_ptr<QDialog> dialog;
        QTableView* table = nullptr;
        if (all_students) {
            auto* all = new TumDisiplinGecmisiDialog(db);
            table = all->tablo;
            dialog.reset(all);
        } else {
            auto* one = new DisiplinGecmisiDialog(db, 1, QStringLiteral("Ömer Faruk Karakaşoğlu"));
            table = one->tablo;
            dialog.reset(one);
        }
        QVERIFY(show_and_wait(*dialog));
        const QStringList cut = cut_texts(table);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QVERIFY(dialog->frameGeometry().width() <= 1366);
    }

    // The reminder list: names on one line in rows high enough for the dots of "Ö", and each
    // row's button whole.
    void reminder_rows_fit_their_names() {
        DatabaseManager& db = *fixture->db;
        insert(db, StudentRow{1, "ÖMER FARUK", "KARAKAŞOĞLU", "11/B", "Aktif", "0555 111 22 33"});
        insert(db, StudentRow{2, "İLKNUR ŞÜKRAN", "ÇAĞLAYANGİL", "9/A"});
        insert(db, CopyRow{"K1", QString(), "Çalıkuşu", {}, {}, STATUS_ODUNC_VERILDI});
        insert(db, CopyRow{"K2", QString(), "Suç ve Ceza", {}, {}, STATUS_ODUNC_VERILDI});
        insert(db, LoanRow{1, "K1", 1, "2000-01-01", "2000-01-15"});
        insert(db, LoanRow{2, "K2", 2, "2000-01-01", "2000-01-15"});
        WhatsAppDialog dialog(db);
        QVERIFY(show_and_wait(dialog));
        QCOMPARE(dialog.table->rowCount(), 2);
        const QStringList cut = cut_texts(dialog.table);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        const QStringList low = low_rows(dialog.table);
        QVERIFY2(low.isEmpty(), qPrintable(low.join(QStringLiteral("; "))));
        for (int r = 0; r < 2; ++r) {
            const QWidget* button = dialog.table->cellWidget(r, 5);
            QVERIFY(button->width() >= button->sizeHint().width());
            QVERIFY(button->height() >= button->sizeHint().height());
        }
    }

    // The student page on a maximised window lists a class's worth of search results at once.
    void student_search_shows_many_rows() {
        DatabaseManager& db = *fixture->db;
        for (int s = 1; s <= 30; ++s)
            insert(db, StudentRow{s, QStringLiteral("Öğrenci %1").arg(s), "Kaya", "10/A"});
        AnaPencere& w = fixture->build();
        QVERIFY(show_maximised(w));
        w.menu_list->setCurrentRow(2);
        w.ogr_arama_sinif_giris->setText(QStringLiteral("10/A"));
        QTRY_COMPARE_WITH_TIMEOUT(w.ogrenci_listesi_tablo->rowCount(), 30, patience_ms);
        QCoreApplication::processEvents();
        QTableWidget* list = w.ogrenci_listesi_tablo;
        const int shown = list->viewport()->height() / list->rowHeight(0);
        QVERIFY2(shown >= minimum_search_rows,
                 qPrintable(QStringLiteral("%1 rows in %2 px").arg(shown).arg(list->viewport()->height())));
    }

private:
    static constexpr int minimum_search_rows = 8;
    std::unique_ptr<WindowFixture> fixture;
};

// The tests run on an offscreen screen of 1366 x 768 pixels at 96 dots per inch, whatever the
// offscreen platform's own default.
int main(int argc, char** argv) {
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "school", "x": 0, "y": 0, "width": 1366, "height": 768,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    QApplication app(argc, argv);
    TestSchoolScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_school_screen.moc"
