/*
 * Tests how bench::PairedSamples turns timed rounds into a summary per action. The table feeds its
 * rounds in under one name and compares the pair count, both medians and the median ratio. The
 * last test mixes names to show that each action keeps its own samples.
 */
#include "paired_samples.h"

#include <QPointF>
#include <QTest>

// Each point is one round: x the bare transaction's milliseconds, y the action's.
class TestPairedSamples : public QObject {
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void actions_stay_apart_in_the_order_first_measured();
};

void TestPairedSamples::summary_data() {
    QTest::addColumn<QList<QPointF>>("rounds");
    QTest::addColumn<double>("bare_ms");
    QTest::addColumn<double>("action_ms");
    QTest::addColumn<double>("ratio");
    QTest::newRow("one round") << QList<QPointF>{{2, 3}} << 2.0 << 3.0 << 1.5;
    // The bare times 3 and 1 give 2.0, the action times 9 and 2 give 5.5, and the round ratios 3.0
    // and 2.0 give 2.5. Dividing the medians would give 2.75, so this row too tells the two
    // methods apart.
    QTest::newRow("even count: mean of the middle two")
        << QList<QPointF>{{3, 9}, {1, 2}} << 2.0 << 5.5 << 2.5;
    // A machine whose load changes between rounds: the median ratio is that of one round, not the
    // medians' quotient (which would say 1.0).
    QTest::newRow("ratio of each round, not of the medians")
        << QList<QPointF>{{1, 10}, {10, 11}, {20, 2}} << 10.0 << 10.0 << 1.1;
    // The zero round still counts in both time medians (0 and 2 give 1.0, 1 and 3 give 2.0). Its
    // ratio is left out, so 3/2 = 1.5 stands alone.
    QTest::newRow("a bare time of zero gives no ratio")
        << QList<QPointF>{{0, 1}, {2, 3}} << 1.0 << 2.0 << 1.5;
}

void TestPairedSamples::summary() {
    QFETCH(QList<QPointF>, rounds);
    QFETCH(double, bare_ms);
    QFETCH(double, action_ms);
    QFETCH(double, ratio);
    bench::PairedSamples samples;
    for (const QPointF& round : rounds)
        samples.add("checkout", round.x(), round.y());
    const bench::PairedSamples::Summary s = samples.summary("checkout");
    // A round without a ratio is still counted as a pair.
    QCOMPARE(s.pairs, std::size_t(rounds.size()));
    QCOMPARE(s.bare_ms, bare_ms);
    QCOMPARE(s.action_ms, action_ms);
    QCOMPARE(s.ratio, ratio);
}

void TestPairedSamples::actions_stay_apart_in_the_order_first_measured() {
    bench::PairedSamples samples;
    samples.add("renewal", 2, 4);
    samples.add("checkout", 1, 3);
    samples.add("renewal", 2, 4);
    QCOMPARE(samples.actions(), (std::vector<std::string>{"renewal", "checkout"}));
    QCOMPARE(samples.summary("checkout").ratio, 3.0);
    QCOMPARE(samples.summary("renewal").pairs, std::size_t(2));
    // An action that was never added yields a summary with zero pairs.
    QCOMPARE(samples.summary("reservation").pairs, std::size_t(0));
}

QTEST_APPLESS_MAIN(TestPairedSamples)
#include "tst_paired_samples.moc"
