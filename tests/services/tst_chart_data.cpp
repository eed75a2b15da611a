/*
 * Feeds small hand-made row sets to the functions that turn query answers into chart series,
 * wedges and share texts, and compares what comes back. Two helpers build the rows, one of them
 * with counts that follow from the row number, so expected totals can be worked out by hand. No
 * database is opened and the tests share no state.
 */
#include "services/chart_data.h"

#include <QtTest>

using namespace services::charts;

namespace {

// Rows as the database answers them: the given columns, one value list per row.
sql::Rows rows(const QStringList& names, const QList<QVariantList>& values) {
    // The rows of one answer point to the same name list, so each value list must follow the order
    // of names.
    const auto shared = std::make_shared<const QStringList>(names);
    sql::Rows out;
    for (const QVariantList& row : values)
        out.push_back(sql::Row(shared, row));
    return out;
}

// Counts fall by one from 99: L1 has 99, L2 has 98, L12 has 88. Row order is therefore also rank.
sql::Rows counted(const QString& label_column, const QString& count_column, int how_many) {
    QList<QVariantList> values;
    for (int i = 1; i <= how_many; ++i)
        values << QVariantList{QStringLiteral("L%1").arg(i), qint64(100 - i)};
    return rows({label_column, count_column}, values);
}

} // namespace

class TestChartData : public QObject {
    Q_OBJECT

private slots:
    void ten_classes_at_most();
    // QtTest pairs this with categories() by the _data ending and runs that slot once per row;
    // QFETCH finds the columns by name, so names and types must match.
    void categories_data();
    void categories();
    void titles_are_cut_by_code_points_data();
    void titles_are_cut_by_code_points();
    void most_read_title_is_drawn_on_top();
    void unreadable_month_is_left_out();
    void shares_round_ties_to_even_data();
    void shares_round_ties_to_even();
};

void TestChartData::ten_classes_at_most() {
    const Series series = top_classes(counted(QStringLiteral("sinif"), QStringLiteral("toplam_odunc"), 12));
    // Rows eleven and twelve are dropped, not summed into a rest; the tenth value is 100 - 10 =
    // 90.
    QCOMPARE(series.labels, (QStringList{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10"}));
    QCOMPARE(series.values.first(), 99.0);
    QCOMPARE(series.values.last(), 90.0);
    // A class without a name is shown as the stored null reads.
    QCOMPARE(top_classes(rows({"sinif", "toplam_odunc"}, {{QVariant(), 3}})).labels, QStringList{"None"});
}

void TestChartData::categories_data() {
    QTest::addColumn<int>("categories");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<double>("last_value");
    QTest::addColumn<QString>("last_colour");
    QTest::newRow("one") << 1 << QStringList{"L1"} << 99.0 << "#f1c40f";
    QTest::newRow("seven: no rest") << 7 << QStringList{"L1", "L2", "L3", "L4", "L5", "L6", "L7"} << 93.0
                                    << "#ecf0f1";
    // The first seven keep their own wedge; L8 and L9 are summed as 92 + 91 = 183 in an eighth,
    // with a colour of its own.
    QTest::newRow("nine: the rest as Diğer")
        << 9 << QStringList{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "Diğer"} << 92.0 + 91.0 << "#7f8c8d";
}

void TestChartData::categories() {
    QFETCH(int, categories);
    QFETCH(QStringList, labels);
    QFETCH(double, last_value);
    QFETCH(QString, last_colour);
    const Wedges wedges =
        category_wedges(counted(QStringLiteral("kategori"), QStringLiteral("adet"), categories));
    QCOMPARE(wedges.labels, labels);
    QCOMPARE(wedges.values.last(), last_value);
    QCOMPARE(wedges.colours.last(), last_colour);
    QCOMPARE(wedges.colours.first(), QStringLiteral("#f1c40f"));
}

void TestChartData::titles_are_cut_by_code_points_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("twenty stay whole") << "Çalıkuşu ve Yaban 20"
                                       << "Çalıkuşu ve Yaban 20";
    // The cut keeps twenty code points and then adds two dots, so 21 become 22: the limit is on
    // the kept text, not on the result.
    QTest::newRow("twenty-one are cut") << "Çalıkuşu ve Yaban 21!"
                                        << "Çalıkuşu ve Yaban 21..";
    // Letters outside the basic plane take two UTF-16 units but count once.
    QTest::newRow("astral letters count once") << "📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘"
                                               << "📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘";
    // A cut counted in UTF-16 units would keep ten books here instead of twenty.
    QTest::newRow("astral cut") << "📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘x"
                                << "📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘📘..";
}

void TestChartData::titles_are_cut_by_code_points() {
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QCOMPARE(shortened_title(title), shown);
}

void TestChartData::most_read_title_is_drawn_on_top() {
    const Series series = top_titles(
        rows({"kitap_adi", "yazar", "toplam"},
             {{"Nutuk", "A", 9}, {"Sefiller", "B", 4}, {"Ama", "C", 4}, {"Çalıkuşu ve Yaban 21!", "D", 2}}));
    // Bars are drawn bottom to top: the first row goes last. A tip keeps the whole title.
    QCOMPARE(series.labels, (QStringList{"Çalıkuşu ve Yaban 21..", "Ama", "Sefiller", "Nutuk"}));
    // Values and tips turn round with the labels, ties included: Sefiller came before Ama and now
    // follows it.
    QCOMPARE(series.values, (QList<double>{2, 4, 4, 9}));
    QCOMPARE(series.tips, (QStringList{"Çalıkuşu ve Yaban 21!: 2", "Ama: 4", "Sefiller: 4", "Nutuk: 9"}));
}

void TestChartData::unreadable_month_is_left_out() {
    const Series series =
        monthly_trend(rows({"ay", "adet"}, {{QVariant(), 3}, {"2024-02", 5}, {"2024-03", 1}}));
    // The null month goes together with its count of 3, so labels and values stay aligned.
    QCOMPARE(series.labels, (QStringList{"2024-02", "2024-03"}));
    QCOMPARE(series.values, (QList<double>{5, 1}));
}

void TestChartData::shares_round_ties_to_even_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("wedge");
    QTest::addColumn<QString>("summary");
    QTest::newRow("one of eight") << 1.0 << 8.0 << "12.5%"
                                  << "%12.5";
    QTest::newRow("a third") << 1.0 << 3.0 << "33.3%"
                             << "%33.3";
    QTest::newRow("whole") << 5.0 << 5.0 << "100.0%"
                           << "%100.0";
    // 1 of 400 is 0.25%, halfway between 0.2 and 0.3: the even digit wins, where rounding half up
    // would give 0.3. The next row's 0.75% goes up to the even 8.
    QTest::newRow("tie down") << 1.0 << 400.0 << "0.2%"
                              << "%0.2";
    QTest::newRow("tie up") << 3.0 << 400.0 << "0.8%"
                            << "%0.8";
    // 0 divided by 0 would be NaN, so a zero total needs an answer of its own.
    QTest::newRow("empty total") << 0.0 << 0.0 << "0.0%"
                                 << "%0.0";
}

void TestChartData::shares_round_ties_to_even() {
    QFETCH(double, value);
    QFETCH(double, total);
    QFETCH(QString, wedge);
    QFETCH(QString, summary);
    QCOMPARE(wedge_share(value, total), wedge);
    QCOMPARE(summary_share(value, total), summary);
}

QTEST_GUILESS_MAIN(TestChartData)
#include "tst_chart_data.moc"
