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
        QTest::newRow("sum with a binary artefact") << 0.1 + 0.2 << "0.3";
        QTest::newRow("cents kept") << 3.75 << "3.75";
        QTest::newRow("below a cent") << 1.004 << "1.0";
        QTest::newRow("nothing owed") << 0.0 << "0.0";
    }
    void shown_to_the_cent() {
        QFETCH(double, tl);
        QFETCH(QString, shown);
        QCOMPARE(services::money_text(tl), shown);
    }
};

QTEST_MAIN(TestMoneyText)
#include "tst_money_text.moc"
