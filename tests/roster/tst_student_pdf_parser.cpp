/*
 * Tests the parser's steps without any PDF file, on hand-made words with positions and on plain
 * text. On the word path a header gives column starts, these give ranges, and each word falls into
 * a range until a row is built; on the text path a title sets the class for the student lines
 * after it. parse_pages runs both and keeps, page by page, the one with more rows. Rows are
 * compared as joined texts. The last tests cover the byte frame that carries rows and the errors
 * for files that give nothing.
 */
#include "roster/pdf_rows_frame.h"
#include "roster/student_pdf_parser.h"
#include "support/patience.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <limits>
#include <memory>

using roster::ColumnMap;
using roster::PdfPage;
using roster::PdfWord;
using roster::StudentPdfParser;
using roster::StudentPdfRow;

namespace {

// Each word is ten points high, so a header drawn at 100 ends at 110 and a row at 130 lies clearly
// below it.
PdfWord word(const QString& text, double x0, double top) {
    return {text, x0, top, top + 10};
}

// A row of words on one line, each "x0:text".
QList<PdfWord> line(double top, const QStringList& cells) {
    QList<PdfWord> words;
    for (const QString& cell : cells) {
        // Only the first colon separates position from text: "50:No:1234" is the word "No:1234" at
        // 50, and "300:" is an empty word at 300.
        const qsizetype colon = cell.indexOf(u':');
        words.append(word(cell.mid(colon + 1), cell.left(colon).toDouble(), top));
    }
    return words;
}

// The number column reaches from 40 to 85, halfway between 50 and 120, as column_ranges shows.
const ColumnMap kColumns = {{"okul_no", 50}, {"ad", 120}, {"soyad", 200}, {"sinif", 300}};

// The dash marks a missing row, so it cannot be confused with the empty text that the list version
// gives for no rows.
QString describe(const std::optional<StudentPdfRow>& row) {
    if (!row)
        return QStringLiteral("-");
    return QStringList{row->okul_no, row->ad, row->soyad, row->sinif, row->okul_birimi}.join(u'|');
}

QString describe(const QList<StudentPdfRow>& rows) {
    QStringList out;
    for (const auto& row : rows)
        out << describe(std::optional(row));
    return out.join(u';');
}

// A page with a title, a header "Öğrenci No | Adı | Soyadı" and `students` rows 20 points apart.
PdfPage page_with_students(int students) {
    // The title lies above 90 and so gives the class 9/A. With no students the page still has its
    // title and header, but yields no rows.
    PdfPage page;
    page.words = line(40, {"50:9.", "60:Sınıf", "100:/", "110:A"});
    page.words += line(100, {"50:Öğrenci", "90:No", "120:Adı", "200:Soyadı"});
    for (int i = 0; i < students; ++i)
        page.words += line(130 + 20 * i, {QStringLiteral("50:%1").arg(100 + i), "120:ALİ", "200:KAYA"});
    return page;
}

// The class 10/B differs from the 9/A of page_with_students, so the class of a row tells which
// reading it came from. The first number on each line is a sequence number, and the school number
// follows it.
QString text_of_students(int students) {
    QStringList lines{"10. Sınıf / B"};
    for (int i = 0; i < students; ++i)
        lines << QStringLiteral("%1 %2 AYŞE DEMİR Kız").arg(i + 1).arg(500 + i);
    return lines.join(u'\n');
}

} // namespace

class TestStudentPdfParser : public QObject {
    Q_OBJECT

private slots:
    void normalisers_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("name_or_class");
        QTest::addColumn<QString>("school_no");
        // Names and classes take Turkish upper case; a number keeps the case mapping it always
        // had, so no stored identity turns into another.
        QTest::newRow("dotted capital for i") << QVariant("  ali  ") << "ALİ"
                                              << "ALI";
        QTest::newRow("mixed case") << QVariant("Nehir") << "NEHİR"
                                    << "NEHIR";
        QTest::newRow("turkish letters") << QVariant("şükrü") << "ŞÜKRÜ"
                                         << "ŞÜKRÜ";
        QTest::newRow("dotless i") << QVariant("ılgın") << "ILGIN"
                                   << "ILGIN";
        QTest::newRow("dotted capital stays") << QVariant("İrem") << "İREM"
                                              << "İREM";
        // The suffix in brackets is upper-cased along with the class, and the number column shows
        // where the plain mapping differs: LISESI against LİSESİ.
        QTest::newRow("class with programme") << QVariant("9/a (fen lisesi)") << "9/A (FEN LİSESİ)"
                                              << "9/A (FEN LISESI)";
        // Upper-casing can lengthen a text, as ß becomes SS, so the result may not be assumed to
        // have the length of the input.
        QTest::newRow("sharp s") << QVariant("straße") << "STRASSE"
                                 << "STRASSE";
        QTest::newRow("absent") << QVariant() << ""
                                << "";
        QTest::newRow("empty") << QVariant("") << ""
                               << "";
        // A zero counts as absent and gives an empty text, not "0"; false is treated the same way.
        QTest::newRow("zero") << QVariant(0) << ""
                              << "";
        QTest::newRow("false") << QVariant(false) << ""
                               << "";
        QTest::newRow("number") << QVariant(1234) << "1234"
                                << "1234";
    }
    // Names and classes share one expected value, so the test fails if their two functions ever
    // part. The school number has a value of its own because it keeps the plain mapping.
    void normalisers() {
        QFETCH(QVariant, value);
        QFETCH(QString, name_or_class);
        QFETCH(QString, school_no);
        QCOMPARE(StudentPdfParser::normalize_name(value), name_or_class);
        QCOMPARE(StudentPdfParser::normalize_classroom(value), name_or_class);
        QCOMPARE(StudentPdfParser::normalize_school_no(value), school_no);
    }

    void units_data() {
        QTest::addColumn<QString>("classroom");
        QTest::addColumn<QString>("unit");
        // Grades 4 and 13 lie just outside the two ranges, 5 to 8 for Ortaokul and 9 to 12 for
        // Lise. No class and a class without a number fall back to Genel as well.
        for (const char* c : {"", "4/A", "13/A", "HAZIRLIK/A"})
            QTest::newRow(c) << c << "Genel";
        for (const char* c : {"5/A", "8-C", "7/d (oo)"})
            QTest::newRow(c) << c << "Ortaokul";
        // The grade may have a leading zero, and no slash is needed after it: "123" and "9 a"
        // still count as Lise.
        for (const char* c : {"09/B", "12/F", "9/A (LISESI)", "9/A (LİSESİ)", "10/i", "123", "9 a"})
            QTest::newRow(c) << c << "Lise";
    }
    void units() {
        QFETCH(QString, classroom);
        QFETCH(QString, unit);
        QCOMPARE(StudentPdfParser::infer_unit_from_classroom(classroom), unit);
    }

    void header_folding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::addColumn<QString>("key");
        // Folding takes Turkish letters to plain small ones. Öğrenci and No have no key of their
        // own, since the number column is found from the two words together, as header_anchor
        // shows.
        QTest::newRow("capital dotted i") << "ÖĞRENCİ"
                                          << "ogrenci"
                                          << "";
        // The spaces around the word and the stop at its end are dropped. A colon is not, so "No:"
        // further down stays "no:".
        QTest::newRow("number with stop") << " No. "
                                          << "no"
                                          << "";
        QTest::newRow("numara") << "NUMARA"
                                << "numara"
                                << "";
        QTest::newRow("adı") << "Adı"
                             << "adi"
                             << "ad";
        QTest::newRow("ADI capital dotless") << "ADI"
                                             << "adi"
                                             << "ad";
        QTest::newRow("soyadı") << "SOYADI"
                                << "soyadi"
                                << "soyad";
        QTest::newRow("sınıfı") << "Sınıfı"
                                << "sinifi"
                                << "sinif";
        QTest::newRow("SINIFI") << "SINIFI"
                                << "sinifi"
                                << "sinif";
        // Şube names the class column too, so a list headed by the branch alone still gets its
        // classes.
        QTest::newRow("şube") << "Şube"
                              << "sube"
                              << "sinif";
        QTest::newRow("numarası") << "Numarası"
                                  << "numarasi"
                                  << "";
        QTest::newRow("colon kept") << "No:"
                                    << "no:"
                                    << "";
        // The whole word must match: "adres" begins with "ad" but must not open a name column.
        QTest::newRow("adres is no name") << "Adres"
                                          << "adres"
                                          << "";
    }
    void header_folding() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QFETCH(QString, key);
        QCOMPARE(StudentPdfParser::_normalize_header_text(text), folded);
        QCOMPARE(StudentPdfParser::_header_key(text), key);
    }

    void class_from_title_band_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("classroom");
        QTest::newRow("sınıf şubesi") << "9. Sınıf / A Şubesi"
                                      << "9/A";
        QTest::newRow("capitals, small branch") << "10. SINIF / b"
                                                << "10/B";
        // The word before the hyphen becomes the suffix in brackets, whatever its case.
        QTest::newRow("program word") << "AL - 11. Sınıf / C"
                                      << "11/C (AL)";
        QTest::newRow("program word in small letters") << "al - 11. Sınıf / c"
                                                       << "11/C (AL)";
        // When several words stand before the hyphen, the last one alone is used: Fen is dropped
        // and Lisesi gives LİSESİ.
        QTest::newRow("last letters before hyphen") << "Fen Lisesi - 9. Sınıf / A"
                                                    << "9/A (LİSESİ)";
        QTest::newRow("branch i upper-cased the Turkish way") << "Fen Lisesi - 10. Sınıf / i"
                                                              << "10/İ (LİSESİ)";
        // İmam and Hatip together give İHO, although Ortaokulu stands in the title as well. The
        // İmam Ortaokulu row shows that one of the two words is not enough.
        QTest::newRow("imam hatip") << "İMAM HATİP ORTAOKULU 6. SINIF / C ŞUBESİ"
                                    << "6/C (İHO)";
        QTest::newRow("ortaokul") << "Atatürk Ortaokulu 7. Sınıf / D"
                                  << "7/D (OO)";
        QTest::newRow("imam without hatip") << "İmam Ortaokulu 7. Sınıf / D"
                                            << "7/D (OO)";
        // A Lisesi that no hyphen follows adds nothing to the class, neither for grade 9 nor for
        // grade 5.
        QTest::newRow("lise no suffix") << "Atatürk Lisesi 9. Sınıf / A"
                                        << "9/A";
        QTest::newRow("lise middle grade") << "Atatürk Lisesi 5. Sınıf / A"
                                           << "5/A";
        QTest::newRow("sınıf şube colon") << "Sınıf / Şube : 7 / D"
                                          << "7/D";
        QTest::newRow("number branch") << "Sınıfı: 7/D"
                                       << "7/D";
        // A grade without a branch is accepted here and given alone. Ortaokulu adds no OO to it,
        // as grade 12 is not a middle school grade.
        QTest::newRow("no branch") << "Ortaokulu 12. Sınıf"
                                   << "12";
        // One letter is taken as the branch, so "AB" gives A.
        QTest::newRow("first branch letter") << "10. Sınıf / AB"
                                             << "10/A";
        QTest::newRow("nothing") << "Öğrenci Listesi"
                                 << "";
    }
    void class_from_title_band() {
        QFETCH(QString, title);
        QFETCH(QString, classroom);
        QList<PdfWord> words;
        // Words are set from left to right with 8 points for each character and a gap of 6: "9."
        // at 40 puts the next word at 40 + 16 + 6 = 62. All stand at height 30, well inside the
        // title band.
        double x0 = 40;
        for (const QString& part : title.split(u' ')) {
            words.append(word(part, x0, 30));
            x0 += 8 * part.size() + 6;
        }
        QCOMPARE(StudentPdfParser()._extract_classroom_from_words(words), classroom);
    }

    void title_band_ends_above_ninety() {
        const StudentPdfParser parser;
        // Same height read left to right whatever the extractor's order; a word at 90 is no title.
        QCOMPARE(parser._extract_classroom_from_words(
                     {word("A", 120, 30), word("/", 100, 30), word("9.Sınıf", 40, 30)}),
                 "9/A");
        // The limit itself is outside the band: a word at 90 is ignored, and one at 89.99 is read.
        QCOMPARE(parser._extract_classroom_from_words({word("9/A", 40, 90)}), "");
        QCOMPARE(parser._extract_classroom_from_words({word("9/A", 40, 89.99)}), "9/A");
    }

    void class_of_text_line_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("classroom");
        QTest::newRow("sınıf şube") << "Sınıf / Şube : 7 / D"
                                    << "7/D";
        // Matching a line of text is stricter than reading the title band, where this same title
        // gives 7/D. Here a short form like this and a grade without a branch are both refused.
        QTest::newRow("number branch alone") << "Sınıfı: 7/D"
                                             << "-";
        QTest::newRow("no branch") << "12. Sınıf"
                                   << "-";
        QTest::newRow("description") << "9. Sınıf - Sayısal Bölüm / B"
                                     << "9/B";
        // Words may stand between grade and branch, but not without limit. The 61 filler letters
        // make the gap too long, so the branch far behind is not tied to the grade.
        const QString too_long = "9. Sınıf - " + QString(61, u'x') + " / B";
        QTest::newRow("description too long") << too_long << "-";
        // Stops may stand in place of letters in the word, and the branch is upper-cased as
        // elsewhere.
        QTest::newRow("snf") << "11. S.n.f / e"
                             << "11/E";
        // Dotted and dotless i are treated alike in the word Sınıf, in small letters and in
        // capitals.
        QTest::newRow("dotted capitals") << "10. SİNİF / B"
                                         << "10/B";
        QTest::newRow("dotted and dotless mixed") << "9. sinıf / a"
                                                  << "9/A";
    }
    void class_of_text_line() {
        QFETCH(QString, text);
        QFETCH(QString, classroom);
        const auto match = StudentPdfParser::_match_classroom_text(text);
        // A line without a match is shown as a dash, which keeps it apart from a match that
        // formats to an empty text.
        QCOMPARE(match ? StudentPdfParser::_format_classroom_match(*match) : "-", classroom);
    }

    void column_ranges() {
        // The starts are given out of order on purpose: the ranges must come back sorted from left
        // to right.
        const auto ranges =
            StudentPdfParser::_column_boundaries({{"soyad", 200}, {"okul_no", 50}, {"ad", 120}});
        QCOMPARE(ranges.size(), 3);
        QCOMPARE(ranges[0].key, "okul_no");
        // The first range begins 10 points left of its header, at 50 - 10 = 40, and ends halfway
        // to the next one, at (50 + 120) / 2 = 85.
        QCOMPARE(ranges[0].left, 40.0);
        QCOMPARE(ranges[0].right, 85.0);
        QCOMPARE(ranges[1].key, "ad");
        // The last range has no right end, so a word far to the right, as at 500, still belongs to
        // it.
        QCOMPARE(ranges[2].right, std::numeric_limits<double>::infinity());
        // A word left of the first range has no column at all. At a border the right-hand column
        // wins, so 85 already belongs to ad.
        QCOMPARE(StudentPdfParser::_column_for_x(39.9, ranges), "");
        QCOMPARE(StudentPdfParser::_column_for_x(85, ranges), "ad");
        QCOMPARE(StudentPdfParser::_column_for_x(500, ranges), "soyad");
        // Equal starts: the first in map order ends where the second begins.
        const auto tied = StudentPdfParser::_column_boundaries({{"ad", 100}, {"soyad", 100}});
        // The halfway point of 100 and 100 is 100 itself, so ad keeps what lies just left of it
        // and soyad takes everything from 100 on.
        QCOMPARE(StudentPdfParser::_column_for_x(100, tied), "soyad");
        QCOMPARE(StudentPdfParser::_column_for_x(99.9, tied), "ad");
    }

    void word_row_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("page_class");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringList{"50:1234", "120:Ali", "200:Kaya", "300:9/A"} << ""
                               << "1234|ALİ|KAYA|9/A|Lise";
        // The pieces in one column are joined with spaces and not glued together, even where they
        // belong to one name. The row has no class cell, so the page's class 6/B is used.
        QTest::newRow("split name runs")
            << QStringList{"50:77", "120:AY", "135:ŞE", "150:NUR", "200:DEMİR"} << "6/B"
            << "77|AY ŞE NUR|DEMİR|6/B|Ortaokul";
        QTest::newRow("gender words dropped")
            << QStringList{"50:12", "120:Can", "200:Er", "250:Erkek", "260:kız", "270:KIZ"} << "9/A"
            << "12|CAN|ER|9/A|Lise";
        // Gender words are compared as whole words. With the comma attached this one is no match,
        // so it stays in the surname.
        QTest::newRow("gender with comma kept")
            << QStringList{"50:12", "120:Can", "200:Er", "240:Kız,"} << "9/A"
            << "12|CAN|ER KIZ,|9/A|Lise";
        // Both numbers lie left of 85 and so in the number column, and the last one wins. With no
        // class from the cell or the page, the unit falls back to Genel.
        QTest::newRow("last run of number cell") << QStringList{"50:12", "60:345", "120:A", "200:B"} << ""
                                                 << "345|A|B||Genel";
        QTest::newRow("label before number") << QStringList{"50:No:1234", "120:A", "200:B"} << ""
                                             << "1234|A|B||Genel";
        // A number with a hyphen and a letter after it is not accepted as a school number, and
        // without one the row is dropped.
        QTest::newRow("letter after hyphen") << QStringList{"50:1234-A", "120:A", "200:B"} << ""
                                             << "-";
        // The word path requires a surname. The text path does not, as its one-word name case
        // shows.
        QTest::newRow("no surname") << QStringList{"50:1234", "120:A"} << ""
                                    << "-";
        // The word at 10 lies left of the first range, which begins at 40, so it is dropped and
        // not read as the number. The empty class cell counts as missing, and the page's class is
        // used.
        QTest::newRow("far left dropped")
            << QStringList{"10:99", "50:1234", "120:A", "200:B", "300:"} << "10/C"
            << "1234|A|B|10/C|Lise";
    }
    void word_row() {
        QFETCH(QStringList, cells);
        QFETCH(QString, page_class);
        QFETCH(QString, expected);
        // The columns are fixed here, so these cases do not depend on finding a header.
        const auto row = StudentPdfParser()._parse_word_row(line(200, cells), kColumns, "a.pdf", page_class);
        QCOMPARE(describe(row), expected);
        if (row)
            QCOMPARE(row->source_file, "a.pdf");
    }

    void text_rows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Of two numbers at the start the second is the school number. Of the names before the
        // gender word the last is the surname, and the others are given names.
        QTest::newRow("sequence number skipped") << "1 1234 AHMET CAN YILMAZ Erkek"
                                                 << "1234|AHMET CAN|YILMAZ||Genel";
        // A single name is taken as the given name and the surname is left empty; the row is kept.
        QTest::newRow("one-word name") << "1234 AYŞE Kız"
                                       << "1234|AYŞE|||Genel";
        // A number that stands alone is not taken for a sequence number, however small it is.
        QTest::newRow("lone number is the school number") << "5 AHMET YILMAZ Erkek"
                                                          << "5|AHMET|YILMAZ||Genel";
        QTest::newRow("no number") << "AHMET YILMAZ Erkek"
                                   << "";
        // The gender word is recognised with a dotted capital too, so KİZ does not end up as the
        // surname.
        QTest::newRow("gender with dotted capital") << "1234 ALİ KAYA KİZ"
                                                    << "1234|ALİ|KAYA||Genel";
        // The surname begins with the letters of Erkek but is not cut, because the gender must be
        // a word of its own.
        QTest::newRow("gender inside a word") << "1234 ALİ ERKEKOĞLU Erkek"
                                              << "1234|ALİ|ERKEKOĞLU||Genel";
        // Carriage return with newline, form feed and the Unicode line separator each end a line.
        // The school named at the top still gives OO to the second title, while each student takes
        // the class of the nearest title above.
        QTest::newRow("two titles")
            << "Atatürk Ortaokulu\n5. Sınıf / A\r\n1 11 ALİ KAYA Erkek\f6. Sınıf / B\u2028"
               "2 12 ELİF SU KIZ"
            << "11|ALİ|KAYA|5/A (OO)|Ortaokul;12|ELİF|SU|6/B (OO)|Ortaokul";
        // The words that decide the suffix may be spread over earlier lines: İMAM and Hatip stand
        // on two lines and still give İHO.
        QTest::newRow("program words on earlier lines")
            << "İMAM\nHatip Ortaokulu\n6. Sınıf / C\n1 11 ALİ KAYA Erkek"
            << "11|ALİ|KAYA|6/C (İHO)|Ortaokul";
        // A student line is no title's context, whatever its names say.
        QTest::newRow("student lines name no program")
            << "1 10 ORTAOKUL KAYA Erkek\n7. Sınıf / D\n2 11 ALİ SU Erkek"
            << "10|ORTAOKUL|KAYA||Genel;11|ALİ|SU|7/D|Ortaokul";
    }
    void text_rows() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(describe(StudentPdfParser()._parse_pdf_text(text, "a.pdf")), expected);
    }

    void header_anchor_data() {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<bool>("found");
        QTest::newRow("öğrenci no") << QStringList{"50:Öğrenci", "90:No", "120:Adı", "200:Soyadı"} << true;
        QTest::newRow("capitals, stop")
            << QStringList{"50:ÖĞRENCİ", "90:NO.", "120:ADI", "200:SOYADI"} << true;
        QTest::newRow("okulno one word") << QStringList{"50:OkulNo", "120:Adı", "200:Soyadı"} << true;
        QTest::newRow("okul.no") << QStringList{"50:Okul.No", "120:Adı", "200:Soyadı"} << true;
        // As one word OkulNo is accepted, and so is Okul.No, but Okul and No as two words are not;
        // that pairing works for Öğrenci.
        QTest::newRow("okul no two words")
            << QStringList{"50:Okul", "80:No", "120:Adı", "200:Soyadı"} << false;
        QTest::newRow("numarası") << QStringList{"50:Öğrenci", "90:Numarası", "120:Adı", "200:Soyadı"}
                                  << false;
        // After Öğrenci the next two words to the right are looked at. No is the second here and
        // is found; in the case below it is the third, so the header is not recognised.
        QTest::newRow("second word qualifies")
            << QStringList{"50:Öğrenci", "80:Numaralı", "90:No", "120:Adı", "200:Soyadı"} << true;
        QTest::newRow("third word too far")
            << QStringList{"50:Öğrenci", "60:x", "70:y", "90:No", "120:Adı", "200:Soyadı"} << false;
    }
    void header_anchor() {
        QFETCH(QStringList, header);
        QFETCH(bool, found);
        PdfPage page;
        // Title, header and data row stand at 40, 100 and 130, so the header is the part that
        // varies. If it is not recognised the page gives no rows at all.
        page.words = line(40, {"50:9/A"}) + line(100, header) + line(130, {"50:1234", "120:ALİ", "200:KAYA"});
        const auto rows = StudentPdfParser()._parse_pdf_words(page, "a.pdf");
        QCOMPARE(describe(rows), found ? "1234|ALİ|KAYA|9/A|Lise" : "");
    }

    void ogrenci_last_word_is_no_anchor() {
        // Öğrenci is the rightmost word, so nothing follows to complete the pair, and the No to
        // its left does not count. Without a number column nothing is returned, not even the Adı
        // column that has a key of its own.
        const auto [header, columns] = StudentPdfParser()._detect_word_columns(
            {word("No", 90, 100), word("Adı", 120, 100), word("Öğrenci", 300, 100)});
        QVERIFY(header.isEmpty());
        QVERIFY(columns.isEmpty());
    }

    void header_band_and_first_columns() {
        // Band: 6 points in, 6.01 out; the first of two headers for a key sets its start.
        QList<PdfWord> words = {word("Öğrenci", 50, 100),    word("No", 90, 100),   word("Adı", 120, 106),
                                word("Soyadı", 200, 106.01), word("Adı", 150, 100), word("OkulNo", 40, 103)};
        const auto [header, columns] = StudentPdfParser()._detect_word_columns(words);
        // Words are taken by height before position. The Adı at 150 has top 100 and comes before
        // the one at 120 with top 106, so ad starts at 150. In the same way Öğrenci at 50 comes
        // before the OkulNo at 40, whose top is 103.
        const ColumnMap expected = {{"okul_no", 50}, {"ad", 150}};
        QCOMPARE(columns, expected);
        // Five of the six words are in the band, counting the repeated headers; Soyadı at 106.01
        // is the one left out, so there is no surname column.
        QCOMPARE(header.size(), 5);
    }

    void data_rows_below_header() {
        // Header bottom 110 (from a word without bottom counting its top): a word at 111 is
        // header, at 111.01 data; tops 120, 123, 125 form one row and 126 the next.
        PdfPage page;
        // The other header words end at 109, so the lowest edge of 110 comes from Adı, whose
        // missing bottom is replaced by its top. One point below that still counts as header.
        page.words = {word("9/A", 50, 40),
                      {"Öğrenci", 50, 105, 109},
                      {"No", 90, 105, 109},
                      {"Soyadı", 200, 105, 109},
                      {"Adı", 120, 110, std::nullopt}};
        page.words += line(111, {"50:1", "120:X", "200:Y"});
        page.words += line(111.01, {"50:2", "120:X", "200:Y"});
        // The distance is measured from the first word of the row: 125 is 5 points below 120 and
        // joins it. 126 is only one point below 125 but 6 below 120, so it starts a new row.
        page.words += line(120, {"50:3"}) + line(123, {"120:A"}) + line(125, {"200:B"});
        page.words += line(126, {"50:4", "120:C", "200:D"});
        QCOMPARE(describe(StudentPdfParser()._parse_pdf_words(page, "a.pdf")),
                 "2|X|Y|9/A|Lise;3|A|B|9/A|Lise;4|C|D|9/A|Lise");
    }

    void class_needed_from_column_or_title() {
        PdfPage page;
        page.words =
            line(100, {"50:OkulNo", "120:Adı", "200:Soyadı"}) + line(130, {"50:1234", "120:ALİ", "200:KAYA"});
        // Number and names are complete, yet the row is dropped, since neither a title nor a
        // column gives it a class.
        QCOMPARE(describe(StudentPdfParser()._parse_pdf_words(page, "a.pdf")), "");
        // The class words are added at the end of the list, behind the data row; their positions
        // alone place them in the header and in the row.
        page.words += line(100, {"300:Şube"}) + line(130, {"300:10/C"});
        QCOMPARE(describe(StudentPdfParser()._parse_pdf_words(page, "a.pdf")), "1234|ALİ|KAYA|10/C|Lise");
    }

    void page_choice_data() {
        QTest::addColumn<int>("coordinate_rows");
        QTest::addColumn<int>("text_rows");
        QTest::addColumn<QString>("winner");
        // On equal counts the coordinate reading wins, and the text reading needs at least one row
        // more.
        QTest::newRow("tie to coordinates") << 30 << 30 << "9/A";
        QTest::newRow("more text rows") << 29 << 30 << "10/B";
        QTest::newRow("no text rows") << 5 << 0 << "9/A";
        QTest::newRow("nothing") << 0 << 0 << "";
    }
    void page_choice() {
        QFETCH(int, coordinate_rows);
        QFETCH(int, text_rows);
        QFETCH(QString, winner);
        // The same page holds both readings, with rows of class 9/A in its words and 10/B in its
        // text.
        PdfPage page = page_with_students(coordinate_rows);
        page.text = text_of_students(text_rows);
        const auto rows = StudentPdfParser().parse_pages({page, page_with_students(2)}, "a.pdf");
        // Each page decides for itself: the second page has coordinate rows only.
        const int first = winner.isEmpty() ? 0 : std::max(coordinate_rows, text_rows);
        // The readings are never merged: 29 and 30 rows give 30, plus the 2 of the second page.
        QCOMPARE(rows.size(), first + 2);
        for (int i = 0; i < first; ++i)
            QCOMPARE(rows[i].sinif, winner);
        QCOMPARE(rows.last().sinif, "9/A");
    }

    void page_of_many_titles() {
        // A hostile page of 50,000 class titles, each followed by a student: the reading must
        // not fold all earlier lines again for each title.
        constexpr int titles = 50000;
        // The school's name stands once, on the first line, and must still give its suffix to the
        // last of the titles.
        QStringList lines{QStringLiteral("Atatürk Ortaokulu")};
        for (int i = 0; i < titles; ++i)
            lines << QStringLiteral("7. Sınıf / D") << QStringLiteral("1 %1 ALİ KAYA Erkek").arg(1000 + i);
        PdfPage page;
        page.text = lines.join(u'\n');
        QList<StudentPdfRow> rows;
        std::atomic<bool> done = false;
        // The parser runs on a thread of its own, so that the test can stop waiting after a set
        // time. The flag is set after the rows are stored.
        std::unique_ptr<QThread> reader(QThread::create([&] {
            rows = StudentPdfParser().parse_pages({page}, "a.pdf");
            done = true;
        }));
        reader->start();
        QTRY_VERIFY_WITH_TIMEOUT(done, test::patience_ms);
        // Waiting for the thread to end comes before the rows are read, so the two threads do not
        // touch the list at the same time.
        reader->wait();
        QCOMPARE(rows.size(), titles);
        // The last number is 1000 + 49,999 = 50999, which shows that the reading got to the end in
        // order.
        QCOMPARE(rows.last(), (StudentPdfRow{"a.pdf", QString::number(1000 + titles - 1), "ALİ", "KAYA",
                                             "7/D (OO)", "Ortaokul"}));
    }

    void row_frames() {
        // The second row has an empty surname and class, so empty fields must survive the round
        // trip too.
        const QList<StudentPdfRow> rows = {{"a.pdf", "1234", "AYŞE NUR", "YILDIRIM", "9/A", "Lise"},
                                           {"a.pdf", "12", "ALİ", "", "", "Genel"}};
        const QByteArray frame = roster::framed_rows(rows);
        QCOMPARE(roster::rows_from_frame(frame), std::optional(rows));
        // A frame of no rows gives an empty list. That is a valid answer and differs from the
        // missing value a broken frame gives.
        QCOMPARE(roster::rows_from_frame(roster::framed_rows({})), std::optional(QList<StudentPdfRow>{}));
        // A helper that died while writing, wrote more, or wrote something else gives no rows.
        QCOMPARE(roster::rows_from_frame(frame.chopped(3)), std::nullopt);
        QCOMPARE(roster::rows_from_frame(frame + "x"), std::nullopt);
        QCOMPARE(roster::rows_from_frame("9780134685991"), std::nullopt);
        QCOMPARE(roster::rows_from_frame({}), std::nullopt);
        // A count no bytes stand behind is refused before anything is reserved for it.
        QByteArray huge = roster::framed_rows({});
        // Bytes 4 to 7 hold the row count. They are set to 2,147,483,647 while no row follows.
        huge.replace(4, 4, QByteArray("\x7f\xff\xff\xff", 4));
        QCOMPARE(roster::rows_from_frame(huge), std::nullopt);
    }

    void build_row_without_file_name() {
        // The number is trimmed, the names and the class are put in capitals, and the unit is
        // worked out from the class. An empty file name is replaced by a fixed text.
        const auto row = StudentPdfParser()._build_row("", " 12 ", "ali", "kaya", "9/a");
        QCOMPARE(row, (StudentPdfRow{"Bilinmeyen dosya", "12", "ALİ", "KAYA", "9/A", "Lise"}));
    }

    void files_that_give_nothing() {
        const StudentPdfParser parser;
        QVERIFY(parser.parse_files({}).rows.isEmpty());
        QVERIFY(parser.parse_files({}).errors.isEmpty());
        // The paths are not made unique: the repeated one is reported twice, and the empty one
        // gives an error with an empty name.
        const auto parsed = parser.parse_files({"/nonexistent/a.pdf", "/nonexistent/a.pdf", ""});
        QVERIFY(parsed.rows.isEmpty());
        // The error carries the file name without its folder, as the rows do.
        const roster::PdfFileError error{"pdf_file_unreadable_or_empty", "a.pdf",
                                         "PDF dosyasından geçerli öğrenci satırı okunamadı."};
        QCOMPARE(parsed.errors, (QList<roster::PdfFileError>{error, error, {error.code, "", error.message}}));
    }
};

// These tests draw nothing, so the application without a GUI is enough.
QTEST_GUILESS_MAIN(TestStudentPdfParser)
#include "tst_student_pdf_parser.moc"
