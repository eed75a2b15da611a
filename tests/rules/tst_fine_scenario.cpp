/*
 * Checks how a late return turns into money, ban days or both, which scenario names block a
 * borrower, and where a lengthened ban ends. The _data functions fill tables whose rows reach the
 * test of the same name through QFETCH. Inputs are literals and today is fixed at 15 May 2024, so
 * the results do not depend on a database or the clock.
 */
#include "rules/fine_scenario.h"

#include <QTest>

using namespace services;

class TestFineScenario : public QObject {
    Q_OBJECT

private slots:
    void fine_per_scenario_data() {
        QTest::addColumn<QString>("senaryo");
        QTest::addColumn<double>("money");
        QTest::addColumn<qint64>("ban_days");
        // 3 net days at 1.5 TL a day.
        QTest::newRow("money") << "Para" << 4.5 << qint64(0);
        QTest::newRow("ban") << "Mahrumiyet" << 0.0 << qint64(3);
        QTest::newRow("both") << "Hibrit" << 4.5 << qint64(3);
        // Embargo charges 3 × 1.5 = 4.5 just as "Para" does; its extra effect on debtors is a
        // separate question, asked through scenario_blocks_debtors.
        QTest::newRow("embargo charges money") << "Ambargo" << 4.5 << qint64(0);
        // Names are matched with their case: "para" is not "Para".
        QTest::newRow("unknown scenario charges nothing") << "para" << 0.0 << qint64(0);
    }
    void fine_per_scenario() {
        QFETCH(QString, senaryo);
        QFETCH(double, money);
        QFETCH(qint64, ban_days);
        const LateFine fine = services::late_fine(senaryo, 3, 1.5);
        QCOMPARE(fine.money, money);
        QCOMPARE(fine.ban_days, ban_days);
        QCOMPARE(fine.charges_anything(), money > 0 || ban_days > 0);
    }

    void only_embargo_blocks_debtors_and_only_ban_scenarios_block_banned() {
        QVERIFY(scenario_blocks_debtors(QStringLiteral("Ambargo")));
        QVERIFY(!scenario_blocks_debtors(QStringLiteral("Hibrit")));
        QVERIFY(scenario_bans(QStringLiteral("Mahrumiyet")));
        QVERIFY(scenario_bans(QStringLiteral("Hibrit")));
        QVERIFY(!scenario_bans(QStringLiteral("Ambargo")));
    }

    void ban_end_data() {
        QTest::addColumn<QDate>("running"); // invalid: no stored ban
        QTest::addColumn<QDate>("expected");
        const QDate today(2024, 5, 15);
        QTest::newRow("no ban counts from today") << QDate() << today.addDays(4);
        // A ban still running is lengthened from its own end: 25 May plus 4 days is 29 May.
        QTest::newRow("running ban is lengthened") << today.addDays(10) << today.addDays(14);
        QTest::newRow("ban ending today counts from today") << today << today.addDays(4);
        QTest::newRow("past ban counts from today") << today.addDays(-3) << today.addDays(4);
    }
    void ban_end() {
        QFETCH(QDate, running);
        QFETCH(QDate, expected);
        const auto stored = running.isValid() ? std::optional<QDate>(running) : std::nullopt;
        QCOMPARE(extended_ban_end(stored, QDate(2024, 5, 15), 4), expected);
    }
};

QTEST_GUILESS_MAIN(TestFineScenario)
#include "tst_fine_scenario.moc"
