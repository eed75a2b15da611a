/*
 * Checks how characters with page positions are joined into words, and words into the text of a
 * page. Each data row gives its characters as short runs: chars_of turns them into boxes,
 * build_words joins those, and describe flattens the words into one string, so a single comparison
 * covers text, place and height. Several rows sit just on and just past the 3 point limits.
 */
#include "platform/pdf_words.h"

#include <QtTest>

using platform::PdfChar;

namespace {

// Characters 6 points wide; each entry "x0:top:text", blank_after when the text ends in "|".
QList<PdfChar> chars_of(const QStringList& runs) {
    QList<PdfChar> chars;
    for (const QString& run : runs) {
        const QStringList parts = run.split(u':');
        double x = parts[0].toDouble();
        const double top = parts[1].toDouble();
        QString text = parts[2];
        // Read before the bars are removed; only the run's last character gets the flag.
        const bool blank_after = text.endsWith(u'|');
        text.remove(u'|');
        // x runs on through the text: "10:100:AY" puts A at 10 to 16 and Y at 16 to 22, so a run
        // at 25 starts exactly 3 points later.
        for (qsizetype i = 0; i < text.size(); ++i, x += 6)
            chars.append({text[i], x, x + 6, top, top + 9, blank_after && i + 1 == text.size()});
    }
    return chars;
}

QString describe(const QList<platform::PdfWord>& words) {
    QStringList out;
    for (const auto& word : words)
        out << QStringLiteral("%1@%2,%3-%4").arg(word.text).arg(word.x0).arg(word.top).arg(*word.bottom);
    return out.join(u' ');
}

} // namespace

class TestPdfWords : public QObject {
    Q_OBJECT

private slots:
    void word_building_data() {
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<QString>("words");
        QTest::newRow("runs 3 points apart join")
            << QStringList{"10:100:AY", "25:100:ŞE"} << "AYŞE@10,100-109";
        QTest::newRow("runs 3.01 points apart split")
            << QStringList{"10:100:AY", "25.01:100:ŞE"} << "AY@10,100-109 ŞE@25.01,100-109";
        // The second run starts at 22, where AY ends, so only the tops differ. The word keeps the
        // upper top, 100, and the lower bottom, 103 + 9 = 112.
        QTest::newRow("tops 3 apart join, word spans both")
            << QStringList{"10:100:AY", "22:103:ŞE"} << "AYŞE@10,100-112";
        QTest::newRow("tops 3.5 apart split lines")
            << QStringList{"10:100:AY", "22:103.5:ŞE"} << "AY@10,100-109 ŞE@22,103.5-112.5";
        QTest::newRow("a blank ends a word")
            << QStringList{"10:100:AY|", "22:100:ŞE"} << "AY@10,100-109 ŞE@22,100-109";
        QTest::newRow("blank characters are no words")
            << QStringList{"10:100:A B"} << "A@10,100-109 B@22,100-109";
        QTest::newRow("lines top to bottom, left to right")
            << QStringList{"80:120:ALİ", "10:120:12", "10:100:No"}
            << "No@10,100-109 12@10,120-129 ALİ@80,120-129";
    }
    void word_building() {
        QFETCH(QStringList, runs);
        QFETCH(QString, words);
        QCOMPARE(describe(platform::build_words(chars_of(runs))), words);
    }

    void page_text_is_lines_of_words() {
        // Tops 120, 121 and 122 make one line, ordered by x and not by the order given.
        const auto words = platform::build_words(
            chars_of({"80:121:KAYA", "10:120:1234", "40:122:ALİ", "10:100:No", "40:100:Adı"}));
        QCOMPARE(platform::page_text(words), "No Adı\n1234 ALİ KAYA");
    }
};

QTEST_GUILESS_MAIN(TestPdfWords)
#include "tst_pdf_words.moc"
