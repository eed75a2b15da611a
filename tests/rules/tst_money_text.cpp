/*
 * Checks two conversions between amounts and text: money_text for display and read_typed_amount
 * for desk input. Qt Test fills a table from each _data slot, then runs the slot of the same name
 * once per row.
 */
#include "rules/money_text.h"

#include <QTest>

class TestMoneyText : public QObject {
    Q_OBJECT

private slots:
    void shown_to_the_cent_data() {
        QTest::addColumn<double>("tl");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole amount keeps its decimal") << 5.0 << "5.0";
        QTest::newRow("half") << 12.5 << "12.5";
        // The double sum is 0.30000000000000004, so the text must come from a rounded value.
        QTest::newRow("sum with a binary artefact") << 0.1 + 0.2 << "0.3";
        QTest::newRow("cents kept") << 3.75 << "3.75";
        // 1.004 rounds to 1.00 at the cent, and one decimal stays: "1.0".
        QTest::newRow("below a cent") << 1.004 << "1.0";
        QTest::newRow("nothing owed") << 0.0 << "0.0";
    }
    void shown_to_the_cent() {
        QFETCH(double, tl);
        QFETCH(QString, shown);
        QCOMPARE(services::money_text(tl), shown);
    }

    // A charge typed at the desk; nothing where the text is no finite amount.
    void typed_amount_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("tl");
        QTest::newRow("decimal comma") << "12,5" << true << 12.5;
        QTest::newRow("decimal point") << "12.5" << true << 12.5;
        QTest::newRow("blanks around") << " 7 " << true << 7.0;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        // Two separators are refused rather than guessed at.
        QTest::newRow("thousands point and decimal comma") << "1.234,5" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("infinity capitalised") << "Infinity" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        // Lies beyond the double range, so it counts as not finite.
        QTest::newRow("overflow to infinity") << "1e999" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void typed_amount() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(double, tl);
        const std::optional<double> amount = services::read_typed_amount(typed);
        QCOMPARE(amount.has_value(), valid);
        // An invalid row holds no amount to dereference; its 0.0 is filler.
        if (valid)
            QCOMPARE(*amount, tl);
    }
};

QTEST_MAIN(TestMoneyText)
#include "tst_money_text.moc"
