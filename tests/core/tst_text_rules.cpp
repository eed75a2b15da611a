#include "core/text_rules.h"

#include <QTest>

class TestTextRules : public QObject {
    Q_OBJECT

private slots:
    void code_points();
    void digits_data();
    void digits();
    void strip();
    void ascii_case_leaves_turkish_letters();
};

void TestTextRules::code_points() {
    QCOMPARE(core::code_point_length(QString()), 0);
    QCOMPARE(core::code_point_length(QStringLiteral("Şükrü")), 5);
    // A badge emoji is two UTF-16 units but one character.
    const QString badge = QStringLiteral("💎 Elmas");
    QCOMPARE(badge.size(), 8);
    QCOMPARE(core::code_point_length(badge), 7);
}

void TestTextRules::digits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("all_digits");
    QTest::newRow("ascii") << "9786051234567" << true;
    QTest::newRow("superscript two") << QStringLiteral("12²") << true;
    QTest::newRow("arabic-indic") << QStringLiteral("\u0661\u0662") << true;
    QTest::newRow("vulgar half is numeric, not a digit") << QStringLiteral("1½") << false;
    QTest::newRow("x of an isbn") << "123456789X" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank inside") << "12 3" << false;
}

void TestTextRules::digits() {
    QFETCH(QString, text);
    QFETCH(bool, all_digits);
    QCOMPARE(core::is_all_digits(text), all_digits);
}

void TestTextRules::strip() {
    QCOMPARE(core::py_strip(QStringLiteral(" \t a b \n")), QStringLiteral("a b"));
    QCOMPARE(core::py_strip(QStringLiteral("\u00a0x\u2003")), QStringLiteral("x"));
    QCOMPARE(core::py_strip(QStringLiteral("\u001cx\u001f")), QStringLiteral("x"));
    QCOMPARE(core::py_strip(QStringLiteral("   ")), QString());
    // A byte-order mark is no white space: it stays, also when blanks around it go.
    QCOMPARE(core::py_strip(QStringLiteral("\ufeffa ")), QStringLiteral("\ufeffa"));
    QCOMPARE(core::py_strip(QStringLiteral(" 💎 ")), QStringLiteral("💎"));
}

void TestTextRules::ascii_case_leaves_turkish_letters() {
    QCOMPARE(core::ascii_upper(QStringLiteral("abc iışçğüö")), QStringLiteral("ABC Iışçğüö"));
    QCOMPARE(core::ascii_lower(QStringLiteral("ABC İIŞ")), QStringLiteral("abc İiŞ"));
    QVERIFY(core::ascii_case_equal(QStringLiteral("9/a"), QStringLiteral("9/A")));
    QVERIFY(!core::ascii_case_equal(QStringLiteral("ş"), QStringLiteral("Ş")));
    QVERIFY(!core::ascii_case_equal(QStringLiteral("ab"), QStringLiteral("abc")));
}

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_text_rules.moc"
