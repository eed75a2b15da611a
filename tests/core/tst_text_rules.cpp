/*
 * Pins down text rules with fixed inputs and expected results: length in characters, digit checks,
 * trimming, ASCII and Turkish case change, and keys for matching names and classes. In the
 * table-driven tests a function ending in _data fills the columns, and its partner runs once per
 * row, fetches them by the same names and makes one comparison. The tests share no state. The key
 * tests compare two keys with each other, so they fix which inputs match and not what a key looks
 * like.
 */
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
    void turkish_upper_case();
    void name_keys_data();
    void name_keys();
    void class_keys_data();
    void class_keys();
};

void TestTextRules::code_points() {
    QCOMPARE(core::code_point_length(QString()), 0);
    QCOMPARE(core::code_point_length(QStringLiteral("Şükrü")), 5);
    // A badge emoji is two UTF-16 units but one character.
    const QString badge = QStringLiteral("💎 Elmas");
    // The emoji takes a surrogate pair, so the size is 2 + 1 blank + 5 letters = 8, while the code
    // points are 1 + 1 + 5 = 7.
    QCOMPARE(badge.size(), 8);
    QCOMPARE(core::code_point_length(badge), 7);
}

void TestTextRules::digits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("all_digits");
    QTest::newRow("ascii") << "9786051234567" << true;
    // Digits outside ASCII count, so a true result does not mean that the text can be parsed as a
    // plain decimal number.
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
    // U+001C to U+001F are white space to Python's strip but not to QString::trimmed, so trimmed
    // could not replace py_strip.
    QCOMPARE(core::py_strip(QStringLiteral("\u001cx\u001f")), QStringLiteral("x"));
    QCOMPARE(core::py_strip(QStringLiteral("   ")), QString());
    // A byte-order mark is no white space: it stays, also when blanks around it go.
    QCOMPARE(core::py_strip(QStringLiteral("\ufeffa ")), QStringLiteral("\ufeffa"));
    QCOMPARE(core::py_strip(QStringLiteral(" 💎 ")), QStringLiteral("💎"));
}

void TestTextRules::ascii_case_leaves_turkish_letters() {
    // Here i becomes a plain I, not İ, and ı stays as it is, because both rules touch nothing
    // beyond a-z and A-Z.
    QCOMPARE(core::ascii_upper(QStringLiteral("abc iışçğüö")), QStringLiteral("ABC Iışçğüö"));
    QCOMPARE(core::ascii_lower(QStringLiteral("ABC İIŞ")), QStringLiteral("abc İiŞ"));
    QVERIFY(core::ascii_case_equal(QStringLiteral("9/a"), QStringLiteral("9/A")));
    QVERIFY(!core::ascii_case_equal(QStringLiteral("ş"), QStringLiteral("Ş")));
    QVERIFY(!core::ascii_case_equal(QStringLiteral("ab"), QStringLiteral("abc")));
}

void TestTextRules::turkish_upper_case() {
    // The two letter pairs stay apart: i gives İ and ı gives I. A locale-independent toUpper would
    // turn both into I.
    QCOMPARE(core::turkish_upper(QStringLiteral("Ali")), QStringLiteral("ALİ"));
    QCOMPARE(core::turkish_upper(QStringLiteral("ılgın")), QStringLiteral("ILGIN"));
    QCOMPARE(core::turkish_upper(QStringLiteral("çiğdem şükrü")), QStringLiteral("ÇİĞDEM ŞÜKRÜ"));
    QCOMPARE(core::turkish_upper(QStringLiteral(" İlkay IŞIK 9/a ")), QStringLiteral(" İLKAY IŞIK 9/A "));
}

void TestTextRules::name_keys_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("upper-cased without the Turkish rule") << "NEHIR"
                                                          << "Nehir" << true;
    QTest::newRow("dotted capital against plain") << "İLKAY"
                                                  << "ILKAY" << true;
    QTest::newRow("dotless against dotted") << "ışık"
                                            << "İŞİK" << true;
    QTest::newRow("other Turkish letters by case") << "çiğdem"
                                                   << "ÇİĞDEM" << true;
    QTest::newRow("ends trimmed") << "  Ali "
                                  << "ALİ" << true;
    QTest::newRow("inner blanks kept") << "Ali  Can"
                                       << "Ali Can" << false;
    // The folding stops at the i family; other Turkish letters keep their marks and differ from
    // their plain forms.
    QTest::newRow("o and ö differ") << "Ozge"
                                    << "Özge" << false;
}

void TestTextRules::name_keys() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(core::name_match_key(a) == core::name_match_key(b), same);
}

void TestTextRules::class_keys_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("slash and hyphen") << "9/A"
                                      << "9-A" << true;
    QTest::newRow("slash and blank") << "9/A"
                                     << "9 A" << true;
    QTest::newRow("blanks around the separator") << "9 / a"
                                                 << "9-A" << true;
    QTest::newRow("ends trimmed") << " 9/A "
                                  << "9/A" << true;
    QTest::newRow("dotless section") << "10/ı"
                                     << "10/I" << true;
    QTest::newRow("another section") << "9/A"
                                     << "9/B" << false;
    QTest::newRow("another grade") << "9/A"
                                   << "10/A" << false;
    // Slash, hyphen and blank are interchangeable, but the key must still record that a separator
    // was there.
    QTest::newRow("separator is not nothing") << "9A"
                                              << "9/A" << false;
}

void TestTextRules::class_keys() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(core::class_match_key(a) == core::class_match_key(b), same);
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_text_rules.moc"
