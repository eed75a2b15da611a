/*
 * Pins the text helpers to Python's rules: how numbers become text, which texts are read as int or
 * float, and how a refusal is worded. The readers return an optional that is empty for refused
 * input, while the forms ending in _or_raise throw a ValueError with Python's message. Tables
 * carry most cases, and python_number_answers sends each text through both readers, since int and
 * float often disagree. The last test switches the locale of the whole process and sets it again
 * at its end.
 */
#include "core/py_text.h"

#include "core/app_error.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

class TestPyText : public QObject {
    Q_OBJECT

private slots:
    void float_repr_data();
    void float_repr();
    void str_of_values();
    void fixed_decimals_data();
    void fixed_decimals();
    void int_reading_data();
    void int_reading();
    void float_reading_data();
    void float_reading();
    void python_number_answers_data();
    void python_number_answers();
    void int_of_values();
    void error_texts_data();
    void error_texts();
    void texts_ignore_a_comma_locale();
};

void TestPyText::float_repr_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1.0 << "1.0";
    QTest::newRow("half") << 12.5 << "12.5";
    // The sum is not the double nearest to 0.3, so the shortest text that reads back to the same
    // value needs 17 digits.
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("zero") << 0.0 << "0.0";
    // -0.0 compares equal to 0.0, so the text has to come from the sign bit and not from a
    // comparison with zero.
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("negative") << -2.75 << "-2.75";
    // Whole values are written out with ".0" added up to this size; from 1e16 on the exponent form
    // takes over.
    QTest::newRow("last fixed") << 1e15 << "1000000000000000.0";
    QTest::newRow("first exponent") << 1e16 << "1e+16";
    QTest::newRow("big exponent with digits") << 1.5e300 << "1.5e+300";
    // The lower border: 0.0001 is still written out, while 0.00001 becomes 1e-05, with at least
    // two digits in the exponent.
    QTest::newRow("small fixed") << 0.0001 << "0.0001";
    QTest::newRow("small exponent") << 1e-05 << "1e-05";
    QTest::newRow("tiny with digits") << 1.25e-7 << "1.25e-07";
    // Sixteen digits already identify this double, so no seventeenth is added.
    QTest::newRow("shortest digits") << 2.0 / 3.0 << "0.6666666666666666";
    QTest::newRow("infinity") << double(INFINITY) << "inf";
    QTest::newRow("minus infinity") << -double(INFINITY) << "-inf";
}

void TestPyText::float_repr() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(core::py_float_repr(value), text);
}

void TestPyText::str_of_values() {
    QCOMPARE(core::py_str(QStringLiteral("metin")), QStringLiteral("metin"));
    QCOMPARE(core::py_str(QVariant(25)), QStringLiteral("25"));
    QCOMPARE(core::py_str(QVariant(qint64(-7))), QStringLiteral("-7"));
    QCOMPARE(core::py_str(QVariant(2.0)), QStringLiteral("2.0"));
    // A bool is not written as 1 or 0, so its type must be looked at before its number.
    QCOMPARE(core::py_str(QVariant(true)), QStringLiteral("True"));
    QCOMPARE(core::py_str(QVariant(false)), QStringLiteral("False"));
    QCOMPARE(core::py_str(QVariant()), QStringLiteral("None"));
    QCOMPARE(core::py_float_repr(std::nan("")), QStringLiteral("nan"));
}

void TestPyText::fixed_decimals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("money") << 12.5 << 2 << "12.50";
    // 0.125 is exact in binary and therefore a true tie, which goes to the even digit 2. Rounding
    // half up would give 0.13.
    QTest::newRow("exact tie to even") << 0.125 << 2 << "0.12";
    // The double nearest to 2.675 is about 2.6749999999999998, just under the tie, so two decimals
    // give 2.67.
    QTest::newRow("binary just above half") << 2.675 << 2 << "2.67";
    QTest::newRow("negative") << -4.0 << 2 << "-4.00";
    QTest::newRow("negative zero") << -0.0 << 2 << "-0.00";
    // Fixed form never changes to an exponent: all 21 digits are written before the point.
    QTest::newRow("large") << 1e20 << 1 << "100000000000000000000.0";
}

void TestPyText::fixed_decimals() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(core::py_format_fixed(value, decimals), text);
}

void TestPyText::int_reading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << "15" << true << qint64(15);
    QTest::newRow("blanks and sign") << "  -3 \t" << true << qint64(-3);
    QTest::newRow("plus") << "+7" << true << qint64(7);
    QTest::newRow("leading zeros") << "0123" << true << qint64(123);
    // An underscore is accepted only singly and between two digits; the rows further down refuse a
    // doubled and a trailing one.
    QTest::newRow("underscores") << "1_000" << true << qint64(1000);
    // The escapes are the Arabic-Indic digits one and two. Decimal digits of other scripts count
    // by their value.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << true << qint64(12);
    QTest::newRow("largest") << "9223372036854775807" << true << qint64(9223372036854775807LL);
    // Text with a point is refused, not cut down to 2.
    QTest::newRow("float text") << "2.5" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("blank") << "   " << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
    QTest::newRow("double underscore") << "1__0" << false << qint64(0);
    QTest::newRow("trailing underscore") << "10_" << false << qint64(0);
    QTest::newRow("inner blank") << "1 0" << false << qint64(0);
    // The superscript two is a digit to Unicode but not a decimal one, so a check for digits in
    // general would wrongly accept it.
    QTest::newRow("superscript is no decimal") << QString::fromUtf8("\u00b2") << false << qint64(0);
    // Python's int has no upper bound; here a value beyond qint64 is refused and does not wrap
    // around.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << false << qint64(0);
    QTest::newRow("word") << "abc" << false << qint64(0);
}

void TestPyText::int_reading() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const auto read = core::py_int(text);
    QCOMPARE(read.has_value(), ok);
    // Refused rows carry 0 only to fill the column; an empty optional must not be read.
    if (ok)
        QCOMPARE(*read, value);
}

void TestPyText::float_reading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "12.5" << true << 12.5;
    QTest::newRow("blanks and sign") << " -1.25 " << true << -1.25;
    QTest::newRow("whole") << "3" << true << 3.0;
    // One side of the point may be empty, here or in the next row, but not both: a point alone is
    // refused further down.
    QTest::newRow("no leading digit") << ".5" << true << 0.5;
    QTest::newRow("no trailing digit") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1e-05" << true << 1e-05;
    QTest::newRow("infinity word") << "Infinity" << true << double(INFINITY);
    QTest::newRow("comma") << "1,5" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    // C's strtod would read this as 16, so hexadecimal text has to be turned away explicitly.
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
    QTest::newRow("exponent only") << "e5" << false << 0.0;
}

void TestPyText::float_reading() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const auto read = core::py_float(text);
    QCOMPARE(read.has_value(), ok);
    if (ok)
        QCOMPARE(*read, value);
}

void TestPyText::python_number_answers_data() {
    // Each row holds what Python 3.11 answered for the text: repr(int(text)) and
    // repr(float(text)), or "ValueError" where it raised one (asked once by hand with python3;
    // the test does not run it).
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("int_answer");
    QTest::addColumn<QString>("float_answer");
    // The name and both answers are plain ASCII literals, while the text is a QString because many
    // rows need characters outside ASCII or a NUL.
    const auto row = [](const char* name, const QString& text, const char* int_answer,
                        const char* float_answer) {
        QTest::newRow(name) << text << QString::fromLatin1(int_answer) << QString::fromLatin1(float_answer);
    };
    const char* refused = "ValueError";
    // 400 places lie well outside a double's range, which ends near 1.8e308 upwards and 4.9e-324
    // downwards.
    const QString zeros(400, u'0');
    // The information separators, which str.strip() drops and int() and float() do not.
    const QChar file(0x1c), group(0x1d), record(0x1e), unit(0x1f);
    row("two minus signs", u"--1"_s, refused, refused);
    row("plus then minus", u"+-1"_s, refused, refused);
    row("minus then plus", u"-+1"_s, refused, refused);
    // The number before the sign already overflows, and that must not hide the stray character
    // after it.
    row("sign after a huge exponent", u"1e999-"_s, refused, refused);
    row("sign after a small exponent", u"1e-5-"_s, refused, refused);
    row("point in a huge exponent", u"1e400.5"_s, refused, refused);
    row("two exponents", u"1e5e5"_s, refused, refused);
    row("file separator before", file + u"1"_s, refused, refused);
    row("group separator after", u"1"_s + group, refused, refused);
    row("record and unit separators", record + u"1"_s + unit, refused, refused);
    row("separator after arabic-indic digits", u"\u0661\u0662"_s + file, refused, refused);
    // The escape takes exactly four hex digits, so this is U+0085 followed by the digit 1.
    row("next-line blank", u"\u00851"_s, "1", "1.0");
    row("no-break and ideographic blanks", u"\u00a01\u3000"_s, "1", "1.0");
    row("line and paragraph separators", u"\u20281\u2029"_s, "1", "1.0");
    row("ascii control blanks", u"\t1\n\v\f\r"_s, "1", "1.0");
    // Despite its name this character is not white space in Unicode, so it is not stripped.
    row("zero-width space is no blank", u"\u200b1"_s, refused, refused);
    // A reader that stopped at the NUL, as C strings do, would see a plain 1 and accept it.
    row("nul after the digit", u"1"_s + QChar(0), refused, refused);
    // This is 1e-401. A value too small for a double becomes 0.0 and is not refused.
    row("below the smallest, long", u"0."_s + zeros + u"1"_s, refused, "0.0");
    // 1e400 times 1e-10 is 1e390, still too large, so the answer is inf.
    row("above the largest, long", u"1"_s + zeros + u"e-10"_s, refused, "inf");
    row("below the smallest", u"1e-400"_s, refused, "0.0");
    // The sign survives even when the value shrinks to zero.
    row("below the smallest, negative", u"-1e-400"_s, refused, "-0.0");
    row("above the largest, negative", u"-1e400"_s, refused, "-inf");
    // The exponent has 21 digits and fits no 64-bit integer, yet zero stays zero; the next row has
    // the same size of exponent and gives inf.
    row("zero with a huge exponent", u"0e999999999999999999999"_s, refused, "0.0");
    row("huge exponent", u"1e999999999999999999999"_s, refused, "inf");
    // The mantissa alone is 1e-351 and would shrink to zero. Taken together with the exponent, it
    // is 1e9.
    row("long mantissa, large exponent", u"0."_s + zeros.left(350) + u"1e360"_s, refused, "1000000000.0");
    row("point before the exponent", u"1.e5"_s, refused, "100000.0");
    row("point alone before the exponent", u".e5"_s, refused, refused);
    row("point alone", u"."_s, refused, refused);
    row("exponent without digits", u"1e"_s, refused, refused);
    row("exponent sign without digits", u"1e+"_s, refused, refused);
    row("underscore in the whole part", u"1_0.5"_s, refused, "10.5");
    row("underscore in the exponent", u"1e1_0"_s, refused, "10000000000.0");
    row("underscore after the point", u"1._5"_s, refused, refused);
    // The underscore has a digit before it but the letter e after it, so it is refused.
    row("underscore before the exponent", u"1_e5"_s, refused, refused);
    row("arabic-indic decimal", u"\u0661\u0662.\u0665"_s, refused, "12.5");
    // A NaN is written without its sign.
    row("negative nan", u"-nan"_s, refused, "nan");
    row("plus infinity", u"+inf"_s, refused, "inf");
    // Integers have no negative zero, so only the float answer keeps the sign.
    row("negative zero", u"-0"_s, "0", "-0.0");
    row("plus, no leading digit", u"+.5"_s, refused, "0.5");
    row("zeros with an underscore", u"0_0"_s, "0", "0.0");
}

void TestPyText::python_number_answers() {
    QFETCH(QString, text);
    QFETCH(QString, int_answer);
    QFETCH(QString, float_answer);
    const QString refused = QStringLiteral("ValueError");
    const auto as_int = core::py_int(text);
    QCOMPARE(as_int ? QString::number(*as_int) : refused, int_answer);
    const auto as_float = core::py_float(text);
    // Comparing the texts and not the numbers tells -0.0 from 0.0 and lets a NaN match, which a
    // comparison with == cannot do.
    QCOMPARE(as_float ? core::py_float_repr(*as_float) : refused, float_answer);
}

void TestPyText::int_of_values() {
    QCOMPARE(core::py_int_value(QVariant(2.9)).value(), qint64(2));
    // The fraction is cut towards zero; rounding down would give -3.
    QCOMPARE(core::py_int_value(QVariant(-2.9)).value(), qint64(-2));
    QCOMPARE(core::py_int_value(QVariant(true)).value(), qint64(1));
    QCOMPARE(core::py_int_value(QVariant(QStringLiteral(" 40 "))).value(), qint64(40));
    // The number 2.9 is cut to 2, but the text "2.9" is refused: text goes by the rules for
    // reading an int.
    QVERIFY(!core::py_int_value(QVariant(QStringLiteral("2.9"))).has_value());
    QVERIFY(!core::py_int_value(QVariant()).has_value());
    QVERIFY(!core::py_int_value(QVariant(double(INFINITY))).has_value());
    QCOMPARE(core::py_float_value(QVariant(QStringLiteral("0.5"))).value(), 0.5);
    QCOMPARE(core::py_float_value(QVariant(qint64(3))).value(), 3.0);
    QVERIFY(!core::py_float_value(QVariant()).has_value());
}

void TestPyText::error_texts_data() {
    // Python 3.11's messages for int(value) and float(value), asked once by hand with python3:
    // the text is quoted as repr() quotes it, and int() cuts the quoted text at 200 characters.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("as_int");
    QTest::addColumn<QString>("error");
    // A row gives only the quoted part. The fixed beginning is added here, and the true or false
    // column picks the reader in error_texts.
    const auto int_row = [](const char* name, const QVariant& value, const QString& quoted) {
        QTest::newRow(name) << value << true << u"invalid literal for int() with base 10: "_s + quoted;
    };
    const auto float_row = [](const char* name, const QVariant& value, const QString& quoted) {
        QTest::newRow(name) << value << false << u"could not convert string to float: "_s + quoted;
    };
    int_row("plain", u"abc"_s, u"'abc'"_s);
    // Single quotes are the rule. Text with a single quote and no double one is put in double
    // quotes; with both kinds inside, single quotes stay and the inner one gets a backslash.
    int_row("single quote inside", u"1'5"_s, u"\"1'5\""_s);
    float_row("double quote inside", u"1\"5"_s, u"'1\"5'"_s);
    float_row("both quotes", u"a'b\"c"_s, u"'a\\'b\"c'"_s);
    int_row("backslash", u"x\\y"_s, u"'x\\\\y'"_s);
    int_row("tab and line end", u"1\t2\n"_s, u"'1\\t2\\n'"_s);
    // Control characters without a short form such as \t are written as \x and two hex digits.
    float_row("information separator", QString(QChar(0x1c) + u"1"_s), u"'\\x1c1'"_s);
    float_row("delete", QString(QChar(0x7f)), u"'\\x7f'"_s);
    // Not only control characters are escaped: blanks other than the plain space are too, while a
    // letter such as ı is left as it is.
    int_row("no-break space inside", u"1\u00a02"_s, u"'1\\xa02'"_s);
    int_row("zero-width space", u"\u200b1"_s, u"'\\u200b1'"_s);
    int_row("turkish letter", u"ı"_s, u"'ı'"_s);
    // The emoji takes two UTF-16 units, which must be judged together as one printable character.
    // Half of such a pair, in the next row, is escaped.
    float_row("emoji", u"😀"_s, u"'😀'"_s);
    int_row("lone surrogate", QString(QChar(0xd800)), u"'\\ud800'"_s);
    // The opening quote counts towards the 200 characters, so 199 letters remain and the closing
    // quote is lost. The float message keeps the whole text.
    int_row("long text", QString(300, u'a'), u'\'' + QString(199, u'a'));
    float_row("long text, float", QString(300, u'a'), u'\'' + QString(300, u'a') + u'\'');
    const auto float_to_int_row = [](const char* name, double value, const QString& error) {
        QTest::newRow(name) << QVariant(value) << true << error;
    };
    float_to_int_row("float nan", std::nan(""), u"cannot convert float NaN to integer"_s);
    float_to_int_row("float infinity", INFINITY, u"cannot convert float infinity to integer"_s);
    // The message is the same as for plus infinity: the sign is not mentioned.
    float_to_int_row("float minus infinity", -INFINITY, u"cannot convert float infinity to integer"_s);
    QTest::newRow("none, int")
        << QVariant() << true
        << u"int() argument must be a string, a bytes-like object or a real number, not 'NoneType'"_s;
    QTest::newRow("none, float") << QVariant() << false
                                 << u"float() argument must be a string or a real number, not 'NoneType'"_s;
}

void TestPyText::error_texts() {
    QFETCH(QVariant, value);
    QFETCH(bool, as_int);
    QFETCH(QString, error);
    try {
        if (as_int)
            core::py_int_or_raise(value);
        else
            core::py_float_or_raise(value);
        // Reached only when nothing was thrown. QFAIL returns from the test and throws nothing, so
        // the catch below does not take it.
        QFAIL("the value was read");
    } catch (const core::ValueError& e) {
        // Only ValueError is caught, so an exception of another type fails the test even when its
        // text would match.
        QCOMPARE(e.message(), error);
    }
}

void TestPyText::texts_ignore_a_comma_locale() {
    // The process locale may use a decimal comma; the stored texts must not follow it.
    const char* previous = setlocale(LC_ALL, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text the pointer leads to.
    const std::string saved = previous ? previous : "C";
    // German is tried only when Turkish is not installed. A failed call changes nothing, so
    // skipping here leaves the locale as it was.
    if (!setlocale(LC_NUMERIC, "tr_TR.UTF-8") && !setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        QSKIP("no locale with a decimal comma is installed");
    // Qt keeps its own default locale apart from the C library's, so both have to be switched for
    // the test to mean anything.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QCOMPARE(core::py_float_repr(12.5), QStringLiteral("12.5"));
    QCOMPARE(core::py_float(QStringLiteral("12.5")).value(), 12.5);
    // Both settings hold for the whole process. LC_ALL with the saved name puts back every
    // category of the C locale.
    setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(QLocale::c());
}

QTEST_GUILESS_MAIN(TestPyText)
#include "tst_py_text.moc"
