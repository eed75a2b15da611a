/*
 * Checks how column headers of an imported sheet are tied to the fields of a book or student
 * table. Headers are first reduced to plain keys by normalize_headers, then match_columns assigns
 * a column index to each field it can place, and first_missing_field names the first required
 * field left without one. find_header_row applies the same alias tables to whole rows to skip
 * titles above the headers. The last test runs that chain on a real workbook, in the order an
 * import needs: find the row, normalize it, match it, read cells by the matched index.
 */
#include "platform/xlsx_reader.h"
#include "services/spreadsheet_headers.h"

#include <QtTest>

using namespace services::spreadsheet_headers;

namespace {

// A name other than "books" selects the student table, so a misspelt table name in a data row
// gives wrong fields, not an error.
const QList<FieldAliases>& table_named(const QString& name) {
    return name == u"books" ? book_aliases() : student_aliases();
}

// "field=column" per field in table order, "-" for a field without one.
QString describe(const QHash<QString, int>& columns, const QList<FieldAliases>& fields) {
    // Walks the field list because QHash has no stable order; the text can then be compared as a
    // whole. The contains check matters, since reading an absent key from a const hash gives 0,
    // which would look like the first column.
    QStringList parts;
    for (const FieldAliases& field : fields)
        parts << field.field + u'=' +
                     (columns.contains(field.field) ? QString::number(columns[field.field])
                                                    : QStringLiteral("-"));
    return parts.join(u' ');
}

} // namespace

class TestSpreadsheetHeaders : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the slot of the same name ending in _data and runs it once per row
    // that slot adds.
    void normalizes_headers_data();
    void normalizes_headers();
    void matches_columns_by_fit_data();
    void matches_columns_by_fit();
    void finds_the_header_row_below_a_title_data();
    void finds_the_header_row_below_a_title();
    void matches_a_book_list_written_by_another_program();
};

void TestSpreadsheetHeaders::normalizes_headers_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("key");
    QTest::newRow("dotless i") << "Kitap Adı"
                               << "kitap adi";
    // Default Unicode lowercasing turns İ into i plus a combining dot, so the key must drop that
    // mark to equal "kitap adi".
    QTest::newRow("dotted capital I") << "KİTAP ADI"
                                      << "kitap adi";
    // Punctuation between words turns into one space, while at the ends it vanishes along with the
    // blanks.
    QTest::newRow("punctuation and spaces around") << "  ISBN-No. "
                                                   << "isbn no";
    QTest::newRow("slash") << "Barkod/EAN13"
                           << "barkod ean13";
    QTest::newRow("hyphen") << "EAN-13"
                            << "ean 13";
    QTest::newRow("underscore") << "Kitap_Adı"
                                << "kitap adi";
    QTest::newRow("cedilla and breve") << "Başlık"
                                       << "baslik";
    // Both cases of a letter must give the same key, and dotted and dotless i fall together in
    // either case.
    QTest::newRow("every Turkish letter") << "ÇĞİIÖŞÜ çğıiöşü"
                                          << "cgiiosu cgiiosu";
    QTest::newRow("two words with slash") << "Sınıfı/Şubesi"
                                          << "sinifi subesi";
    QTest::newRow("capitals with underscore") << "OKUL_NO"
                                              << "okul no";
    QTest::newRow("punctuation only") << "---"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("number") << "123"
                            << "123";
    // Compatibility forms become their plain characters. The superscript joins the word before it
    // with no space, giving "kitap2".
    QTest::newRow("full-width letters and a superscript") << "Ｋｉｔａｐ²"
                                                          << "kitap2";
}

void TestSpreadsheetHeaders::normalizes_headers() {
    QFETCH(QString, header);
    QFETCH(QString, key);
    QCOMPARE(normalize_header(header), key);
}

void TestSpreadsheetHeaders::matches_columns_by_fit_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("headers");
    // In the format of describe: column indexes count from 0, and "-" marks a field with no
    // column.
    QTest::addColumn<QString>("columns");
    // Empty when no required field is missing. ISBN and barcode may be "-" with this still empty,
    // so they are optional.
    QTest::addColumn<QString>("missing");

    // "Sıra No" shares "No" with the school number but stands further left, and "soyadi" contains
    // "adi". Position alone or a bare substring test would choose columns 0 and 2 for okul_no and
    // ad.
    QTest::newRow("row number and surname left of what fits")
        << "students" << QStringList{"Sıra No", "Okul No", "Soyadı", "Adı", "Sınıfı"}
        << "okul_no=1 ad=3 soyad=2 sinif=4"
        << "";
    // A column may serve two fields when nothing better is left for the second one.
    QTest::newRow("one column for both names")
        << "students" << QStringList{"Okul No", "Adı Soyadı", "Sınıf"} << "okul_no=0 ad=1 soyad=1 sinif=2"
        << "";
    QTest::newRow("national id and row number left of the school number")
        << "students" << QStringList{"S.No", "T.C. Kimlik No", "Öğrenci No", "Adı", "Soyadı", "Sınıfı/Şubesi"}
        << "okul_no=2 ad=3 soyad=4 sinif=5"
        << "";
    QTest::newRow("English, surname first")
        << "students" << QStringList{"Last Name", "First Name", "School No", "Class"}
        << "okul_no=2 ad=1 soyad=0 sinif=3"
        << "";
    QTest::newRow("Turkish letters in the header, plain in the alias")
        << "students" << QStringList{"Surname", "Name", "Numara", "Şube"} << "okul_no=2 ad=1 soyad=0 sinif=3"
        << "";
    // An empty text is contained in any other text, so a substring test without a guard would
    // accept column 0.
    QTest::newRow("empty header cell never matches")
        << "students" << QStringList{"", "Okul No", "Adı", "Soyadı", "Sınıf"}
        << "okul_no=1 ad=2 soyad=3 sinif=4"
        << "";
    QTest::newRow("spaces ignored on both sides")
        << "students" << QStringList{"OKUL_NO", "LastName", "Ad", "Sınıf"} << "okul_no=0 ad=2 soyad=1 sinif=3"
        << "";
    QTest::newRow("row number left of a longer alias")
        << "students" << QStringList{"Sıra No", "Öğrenci Numarası", "Adı", "Soyadı", "Sınıfı"}
        << "okul_no=1 ad=2 soyad=3 sinif=4"
        << "";
    // In "ogrenci ad" the short alias starts a word; in "ogrenci soyadi" the longer "adi" sits
    // inside one. The word start wins, so ad takes column 1.
    QTest::newRow("an alias beginning a word beats a longer one inside a word")
        << "students" << QStringList{"Okul No", "Öğrenci Ad", "Öğrenci Soyadı", "Sınıf"}
        << "okul_no=0 ad=1 soyad=2 sinif=3"
        << "";
    QTest::newRow("surname left of the first name, neither an alias itself")
        << "students" << QStringList{"Öğrencinin Soyadı", "Öğrencinin Adı", "Okul Numarası", "Şubesi"}
        << "okul_no=2 ad=1 soyad=0 sinif=3"
        << "";
    // "unnamed" contains "name", but not at the start of a word, so it is no first name. With
    // columns 1 and 2 ruled out, ad falls back to sharing column 3 with soyad.
    QTest::newRow("a spreadsheet program's label for an empty header cell")
        << "students" << QStringList{"Okul No", "Unnamed: 1", "Unnamed: 1.1", "Soyadı", "Sınıf"}
        << "okul_no=0 ad=3 soyad=3 sinif=4"
        << "";
    QTest::newRow("no class column") << "students" << QStringList{"Okul No", "Adı", "Soyadı"}
                                     << "okul_no=0 ad=1 soyad=2 sinif=-"
                                     << "sinif";
    // Two required fields are absent; okul_no is reported because it precedes sinif in table
    // order.
    QTest::newRow("neither number nor class: the first is named")
        << "students" << QStringList{"Adı", "Soyadı"} << "okul_no=- ad=0 soyad=1 sinif=-"
        << "okul_no";
    QTest::newRow("book number left of the title")
        << "books" << QStringList{"Sıra No", "Kitap No", "Kitap Adı", "Yazarı", "ISBN"}
        << "kitap_adi=2 yazar=3 isbn=4 barkod=-"
        << "";
    QTest::newRow("written together")
        << "books" << QStringList{"Demirbaş", "KitapAdı", "EserSahibi", "EAN-13"}
        << "kitap_adi=1 yazar=2 isbn=- barkod=3"
        << "";
    QTest::newRow("one header holding title and author")
        << "books" << QStringList{"Kitap Yazarı", "ISBN-No", "Barkod/EAN13"}
        << "kitap_adi=0 yazar=0 isbn=1 barkod=2"
        << "";
    // Column 0 fits both title and author. Title comes first and takes it, so author moves to
    // column 1 although 0 fits it too.
    QTest::newRow("a taken column yields to one that fits only the later field")
        << "books" << QStringList{"Yazar/Kitap", "Yazarın Adı"} << "kitap_adi=0 yazar=1 isbn=- barkod=-"
        << "";
    // The stem changes from "kitap" to "kitab" here, so the title header lacks the text that
    // "Kitap No" does contain, and must still win.
    QTest::newRow("book number left of the title written \"Kitabın Adı\"")
        << "books" << QStringList{"Sıra", "Kitap No", "Kitabın Adı", "Yazarı"}
        << "kitap_adi=2 yazar=3 isbn=- barkod=-"
        << "";
    // Equal fits are settled by position, which keeps the result independent of alias order.
    QTest::newRow("two headers equal to aliases: the leftmost")
        << "books" << QStringList{"Kitap", "Başlık", "Yazar"} << "kitap_adi=0 yazar=2 isbn=- barkod=-"
        << "";
    QTest::newRow("title not among the aliases")
        << "books" << QStringList{"Adı", "Yazar"} << "kitap_adi=- yazar=1 isbn=- barkod=-"
        << "kitap_adi";
}

void TestSpreadsheetHeaders::matches_columns_by_fit() {
    QFETCH(QString, table);
    QFETCH(QStringList, headers);
    QFETCH(QString, columns);
    QFETCH(QString, missing);
    const QList<FieldAliases>& fields = table_named(table);
    // Matching works on keys, so the raw headers have to be normalized first.
    const QHash<QString, int> matched = match_columns(normalize_headers(headers), fields);
    QCOMPARE(describe(matched, fields), columns);
    QCOMPARE(first_missing_field(matched, fields), missing);
}

void TestSpreadsheetHeaders::finds_the_header_row_below_a_title_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<QStringList>>("rows");
    // Qt Test checks the type of each value against its column, hence the explicit qsizetype in
    // the rows below.
    QTest::addColumn<qsizetype>("header_row");

    QTest::newRow("headers first") << "students"
                                   << QList<QStringList>{{"Okul No", "Adı", "Soyadı", "Sınıf"},
                                                         {"12", "Ali", "Can", "9/A"}}
                                   << qsizetype(0);
    // The title matches the book title field but no author, so it does not qualify. Empty rows
    // still count in the index, which makes the answer 2.
    QTest::newRow("title naming a field, then an empty row")
        << "books"
        << QList<QStringList>{{"Kütüphane Kitap Listesi", "", ""},
                              {"", "", ""},
                              {"Sıra No", "Kitap Adı", "Yazarı"},
                              {"1", "Çalıkuşu", "Reşat Nuri Güntekin"}}
        << qsizetype(2);
    QTest::newRow("class title above the roster")
        << "students"
        << QList<QStringList>{{"9/A Sınıfı Öğrenci Listesi", "", "", ""},
                              {"Öğrenci No", "Adı", "Soyadı", "Şubesi"}}
        << qsizetype(1);
    // Row 0 covers both required fields with one cell. Row 1 gives each its own column and is
    // preferred, though it comes later.
    QTest::newRow("title naming title and author in one cell")
        << "books"
        << QList<QStringList>{{"Kütüphane Kitap ve Yazar Listesi", "", ""},
                              {"Sıra No", "Kitap Adı", "Yazarı"},
                              {"1", "Çalıkuşu", "Reşat Nuri Güntekin"}}
        << qsizetype(1);
    // Names share a column, so no row has separate columns for the required fields; the first row
    // where they can all be placed is taken instead.
    QTest::newRow("one column for both names below a title")
        << "students"
        << QList<QStringList>{{"9/A Listesi", "", ""},
                              {"Okul No", "Adı Soyadı", "Sınıf"},
                              {"12", "Ali Can", "9/A"}}
        << qsizetype(1);
    QTest::newRow("no row with columns of their own: the first where all fit")
        << "books" << QList<QStringList>{{"Kitap ve Yazar Listesi"}, {"Kitap Yazarı"}, {"Nutuk"}}
        << qsizetype(0);
    // Row 1 has a number and a name but no class, so it is not chosen as a partial match.
    QTest::newRow("no row fits: the first, so the warning speaks of it")
        << "students" << QList<QStringList>{{"Liste"}, {"Numara", "Adı"}, {"1", "Ali"}} << qsizetype(0);
}

void TestSpreadsheetHeaders::finds_the_header_row_below_a_title() {
    QFETCH(QString, table);
    QFETCH(QList<QStringList>, rows);
    QFETCH(qsizetype, header_row);
    QCOMPARE(find_header_row(rows, table_named(table)), header_row);
}

void TestSpreadsheetHeaders::matches_a_book_list_written_by_another_program() {
    // XLSX_FIXTURES must expand to a quoted literal, since it is joined with the file name at
    // compile time.
    const auto sheet = platform::xlsx::read_first_sheet(QStringLiteral(XLSX_FIXTURES "/books.xlsx"));
    const qsizetype header_row = find_header_row(sheet.rows, book_aliases());
    // A failed QCOMPARE leaves the function, so the row index is known to be good before it is
    // used below.
    QCOMPARE(header_row, qsizetype(1));
    const QHash<QString, int> columns =
        match_columns(normalize_headers(sheet.rows[header_row]), book_aliases());
    QCOMPARE(describe(columns, book_aliases()), QStringLiteral("kitap_adi=2 yazar=3 isbn=4 barkod=-"));
    // Row 2 is the first one under the headers. The ISBN must arrive as its 13 digits in text.
    QCOMPARE(sheet.rows[2][columns["isbn"]], QStringLiteral("9789750718533"));
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class lives in a source file.
QTEST_GUILESS_MAIN(TestSpreadsheetHeaders)
#include "tst_spreadsheet_headers.moc"
