/*
 * Pins normalize_isbn: digits and X are kept, a small x becomes a capital, other characters are
 * dropped, and null or text without either gives an empty result.
 */
#include "rules/isbn_text.h"

#include <QTest>

class TestIsbnText : public QObject {
    Q_OBJECT

private slots:
    void normal_form_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("normal");
        QTest::newRow("prefix, hyphens, blanks, small x")
            << QVariant(QStringLiteral("ISBN 978-605-123-45-6-x")) << QStringLiteral("978605123456X");
        QTest::newRow("none") << QVariant() << QString();
        QTest::newRow("empty") << QVariant(QString()) << QString();
        QTest::newRow("no digit and no X") << QVariant(QStringLiteral("abc-def")) << QString();
        // Digits are not limited to 0 to 9: the Arabic-Indic three and the superscript two both
        // stay.
        QTest::newRow("other scripts' digits kept")
            << QVariant(QStringLiteral("٣-²-x")) << QStringLiteral("٣²X");
        QTest::newRow("whole number") << QVariant(qint64(9786051234567)) << QStringLiteral("9786051234567");
    }

    void normal_form() {
        QFETCH(QVariant, value);
        QFETCH(QString, normal);
        QCOMPARE(services::normalize_isbn(value), normal);
    }
};

QTEST_MAIN(TestIsbnText)
#include "tst_isbn_text.moc"
