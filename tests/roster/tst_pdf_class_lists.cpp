/*
 * Runs the parser on real PDF files, some drawn into a temporary folder by write_class_list and
 * some taken from the fixtures folder. Parsed rows and expected rows are both turned into
 * tab-separated texts, so one comparison covers their content, number and order. The damaged files
 * are mostly made from good ones and parsed next to an intact list, which shows that one
 * unreadable file costs the other none of its rows.
 */
#include "class_list_writer.h"
#include "roster/student_pdf_parser.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

using roster::StudentPdfParser;
using roster::StudentPdfRow;

namespace {

// The build must define CLASS_LIST_FIXTURES as a string literal, since QStringLiteral accepts
// nothing else.
const QString kFixtures = QStringLiteral(CLASS_LIST_FIXTURES);

// The fields and tabs match the lines of the .tsv fixture. File name and school unit are left out,
// and tests that care about them check them separately.
QStringList describe(const QList<StudentPdfRow>& rows) {
    QStringList out;
    for (const auto& row : rows)
        out << QStringList{row.okul_no, row.ad, row.soyad, row.sinif}.join(u'\t');
    return out;
}

// Names are copied as they stand, so this suits groups whose names are already in the parser's
// upper-case form. The mixed-case test spells out its expected rows instead.
QStringList expected_rows(const QList<test::ClassListClass>& classes) {
    QStringList out;
    for (const auto& group : classes)
        for (const auto& student : group.students)
            out << QStringList{student.okul_no, student.ad, student.soyad, group.expected_class}.join(u'\t');
    return out;
}

// A file that cannot be opened reads as no bytes, just like an empty one.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY marks the test as failed but returns from this helper only; the calling test
// goes on.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestPdfClassLists : public QObject {
    Q_OBJECT

private slots:
    void generated_school_parses_to_its_rows_in_order() {
        QTemporaryDir dir;
        // Ten classes on twelve pages: two classes run over a page break, header repeated.
        const auto school = test::generated_school({27, 27, 42, 27, 27, 42, 27, 27, 27, 27});
        const QString path = dir.filePath("okul.pdf");
        // With 35 rows to a page, each class of 42 takes two pages (35 and 7) and each class of 27
        // takes one, which makes 2 x 2 + 8 = 12.
        test::write_class_list(path, school, 35);
        const auto rows = StudentPdfParser().parse_file(path);
        QCOMPARE(describe(rows), expected_rows(school));
        // The source is the bare file name, although the parser was given the full path.
        for (const auto& row : rows) {
            QCOMPARE(row.source_file, "okul.pdf");
            QCOMPARE(row.okul_birimi, "Lise");
        }
    }

    void middle_school_titles_give_programme_classes() {
        QTemporaryDir dir;
        auto school = test::generated_school({3, 4});
        // The generated students are kept while the titles are replaced, so the expected class
        // must be changed together with them. Both schools are an Ortaokulu, but İmam Hatip gives
        // the suffix İHO and takes precedence over OO.
        school[0].school = "Yunus Emre İmam Hatip Ortaokulu";
        school[0].title = "6. SINIF / C ŞUBESİ";
        school[0].expected_class = "6/C (İHO)";
        school[1].school = "Cumhuriyet Ortaokulu";
        school[1].title = "7. Sınıf / D Şubesi";
        school[1].expected_class = "7/D (OO)";
        const QString path = dir.filePath("ortaokul.pdf");
        test::write_class_list(path, school, 35);
        const auto rows = StudentPdfParser().parse_file(path);
        QCOMPARE(describe(rows), expected_rows(school));
        QCOMPARE(rows.first().okul_birimi, "Ortaokul");
    }

    void mixed_case_names_are_upper_cased_the_turkish_way() {
        QTemporaryDir dir;
        // The word before the hyphen in the title becomes the suffix of the class, in Turkish
        // capitals: Lisesi gives LİSESİ.
        const test::ClassListClass group{
            "Atatürk Fen Lisesi",
            "Fen Lisesi - 9. Sınıf / A Şubesi",
            "9/A (LİSESİ)",
            {{"1001", "Ali", "Işık"}, {"1002", "Nehir", "yılmaz"}, {"1003", "ılgın", "İnce"}}};
        const QString path = dir.filePath("karisik.pdf");
        test::write_class_list(path, {group}, 35);
        QCOMPARE(describe(StudentPdfParser().parse_file(path)),
                 (QStringList{"1001\tALİ\tIŞIK\t9/A (LİSESİ)", "1002\tNEHİR\tYILMAZ\t9/A (LİSESİ)",
                              "1003\tILGIN\tİNCE\t9/A (LİSESİ)"}));
    }

    void independent_writer_lists_parse_to_their_rows() {
        const QString expected = QString::fromUtf8(read_all(kFixtures + "/eokul_three_classes.tsv"));
        const auto rows = StudentPdfParser().parse_file(kFixtures + "/eokul_three_classes.pdf");
        // Skipping empty parts drops the empty text that a newline at the end of the fixture would
        // leave.
        QCOMPARE(describe(rows), expected.split(u'\n', Qt::SkipEmptyParts));
    }

    void damaged_files_give_the_file_error_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("not a pdf") << "notlar.pdf";
        QTest::newRow("truncated") << "yarim.pdf";
        QTest::newRow("locked by a password") << "eokul_locked.pdf";
        QTest::newRow("scanned page without text") << "taranmis.pdf";
        QTest::newRow("empty file") << "bos.pdf";
        QTest::newRow("second page's text damaged") << "bozuk_sayfa.pdf";
    }
    void damaged_files_give_the_file_error() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString whole = dir.filePath("tam.pdf");
        // Two classes of 40 make the 80 rows that must survive next to each bad file.
        test::write_class_list(whole, test::generated_school({40, 40}), 35);
        write_bytes(dir.filePath("notlar.pdf"), "Okul No;Adı;Soyadı\n1234;ALİ;KAYA\n");
        // Cutting the file in half removes its end, where a PDF keeps its cross-reference table
        // and trailer.
        write_bytes(dir.filePath("yarim.pdf"), read_all(whole).left(read_all(whole).size() / 2));
        write_bytes(dir.filePath("bos.pdf"), {});
        // Garbage of the same length inside the second page's text, so every offset still holds:
        // the first and third pages read well, and the file must still count as unreadable.
        QByteArray damaged = read_all(kFixtures + "/eokul_three_classes.pdf");
        // The search starts from object 6, so that the stream of an earlier object is not hit. The
        // index is that of the keyword itself, and 600 bytes further on lies the page's content.
        const qsizetype stream = damaged.indexOf("stream\n", damaged.indexOf("6 0 obj"));
        // The garbage is 18 bytes long and is padded to the 20 it replaces; a different length
        // would shift whatever follows it.
        damaged.replace(stream + 600, 20, QByteArray("\xff<<<[[[ ((( BT ET ").leftJustified(20, ' '));
        write_bytes(dir.filePath("bozuk_sayfa.pdf"), damaged);
        QFile::copy(kFixtures + "/eokul_locked.pdf", dir.filePath("eokul_locked.pdf"));
        {
            // The inner block ends the painter and then the writer, which completes the file
            // before it is parsed. The student's line is drawn into the image, so the page holds
            // pixels and no characters.
            QPdfWriter writer(dir.filePath("taranmis.pdf"));
            QPainter painter(&writer);
            QImage scan(400, 300, QImage::Format_RGB32);
            scan.fill(Qt::white);
            QPainter(&scan).drawText(20, 40, "1234 ALİ KAYA Erkek");
            painter.drawImage(QPointF(0, 0), scan);
        }
        const auto parsed = StudentPdfParser().parse_files({whole, dir.filePath(name)});
        // The count stays at 80 even for the file with one damaged page, so the rows of its good
        // pages are not handed out.
        QCOMPARE(parsed.rows.size(), 80);
        QCOMPARE(parsed.errors,
                 (QList<roster::PdfFileError>{{"pdf_file_unreadable_or_empty", name,
                                               "PDF dosyasından geçerli öğrenci satırı okunamadı."}}));
    }
};

// Painting text into a PDF needs the GUI application that this macro creates.
QTEST_MAIN(TestPdfClassLists)
#include "tst_pdf_class_lists.moc"
