/*
 * Checks how the first worksheet of an .xlsx file is read into rows of texts, with a parallel
 * table telling which cells hold a value, and how unreadable files are refused. Whole workbooks
 * come from fixture files; odd or damaged sheets are built by wrapping a piece of sheet XML in
 * one_sheet_package and zipping it with write_package. Refusals arrive as exceptions, which
 * refusal_of turns into text to compare. The number and date tests at the end call the conversion
 * functions directly, without a file.
 */
#include "platform/xlsx_cell_text.h"
#include "platform/xlsx_reader.h"
#include "platform/xlsx_styles.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

using platform::xlsx::read_first_sheet;

namespace {

QString fixture(const QString& name) {
    // XLSX_FIXTURES has to be a macro for a string literal, since it is joined to "/" by literal
    // concatenation.
    return QStringLiteral(XLSX_FIXTURES "/") + name;
}

// A package of the given entries, written with libzip, for the layouts no writer produces.
void write_package(const QString& path, const QMap<QString, QByteArray>& entries) {
    // QVERIFY and QCOMPARE leave the function with a bare return on failure, so this helper has to
    // return void.
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // libzip reads the buffer only when the archive is closed, and the final 0 leaves the
        // memory with the caller. The bytes in entries must therefore stay alive and unchanged
        // until zip_close.
        zip_source_t* source = zip_source_buffer(archive, it.value().constData(), it.value().size(), 0);
        QVERIFY(zip_file_add(archive, it.key().toUtf8().constData(), source, ZIP_FL_OVERWRITE) >= 0);
    }
    // The archive is written to disk only here, so a failure to pack or store an entry can still
    // show up at this point.
    QCOMPARE(zip_close(archive), 0);
}

// The smallest workbook around one sheet's XML (its <sheetData> content).
QMap<QString, QByteArray> one_sheet_package(const QByteArray& sheet_data) {
    const QByteArray main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The parts are linked by rId1: the workbook's sheet names that id, and the relationship with
    // the same id points to worksheets/sheet1.xml, relative to xl/. Change an id or a path in one
    // place and the sheet can no longer be found. There is no shared string table and no styles
    // part.
    return {
        {QStringLiteral("xl/workbook.xml"), "<workbook xmlns=\"" + main_ns + "\" xmlns:r=\"" + rel_ns +
                                                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                                                "</sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel_ns + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<worksheet xmlns=\"" + main_ns + "\"><sheetData>" + sheet_data + "</sheetData></worksheet>"},
    };
}

QString refusal_of(const QString& path) {
    try {
        read_first_sheet(path);
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    // An accepted file gives a text without the expected prefix, so the calling test fails and
    // prints it. Exceptions of types other than runtime_error pass through.
    return QStringLiteral("(read without complaint)");
}

} // namespace

class TestXlsxReader : public QObject {
    Q_OBJECT

private slots:
    void reads_the_first_worksheet_as_texts_data();
    void reads_the_first_worksheet_as_texts();
    void tells_missing_cells_from_values();
    void places_cells_without_positions_in_order();
    void refuses_unreadable_files_data();
    void refuses_unreadable_files();
    void number_texts_data();
    void number_texts();
    void date_texts_data();
    void date_texts();
    void date_formats_data();
    void date_formats();

private:
    QTemporaryDir dir_;
};

void TestXlsxReader::reads_the_first_worksheet_as_texts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QStringList>>("rows");

    // An empty row still has the sheet's full width, here eight empty texts.
    const QStringList empty_row(8);
    // Blanks around a text are kept, as in " kürk Mantolu Madonna ", and truth values read as True
    // and False.
    QTest::newRow("book list: title row, numbers, dates, formulas, merged cells")
        << "books.xlsx"
        << QList<QStringList>{
               {"Okul Kütüphanesi Kitap Listesi", "", "", "", "", "", "", ""},
               {"Sıra No", "Kitap No", "Kitap Adı", "Yazarı", "ISBN", "Fiyat", "Raf", "Alış Tarihi"},
               {"1", "D-1", "Çalıkuşu", "Reşat Nuri Güntekin", "9789750718533", "12.5", "A-1", "2024-03-01"},
               {"2", "D-2", " kürk Mantolu Madonna ", "Sabahattin Ali", "0012345678", "30", "B-2",
                "2024-03-01 10:30:00"},
               empty_row,
               {"3", "D-3", "İnce Memed", "Yaşar Kemal", "", "42.5", "Ğ-3", "True"},
               {"4", "D-4", "İNCE MEMED", "Orhan Pamuk", "9789750823978", "0.1", "", "False"},
           };
    // "0042" keeps its zeros because it is a text, and the carriage return in the last row stays
    // as it is.
    QTest::newRow("shared strings with rich text, a phonetic guide and an escape")
        << "shared_strings.xlsx"
        << QList<QStringList>{
               {"Okul No", "Adı", "Soyadı", "Sınıfı"},
               {"1234", "Kürk Mantolu", "Öztürk", "9/A"},
               {"0042", "Line\rBreak", "Işık", "10/B"},
           };
    // A hidden worksheet still counts as the first one, a chart sheet does not, and the number in
    // the stored file name plays no part.
    QTest::newRow("hidden first worksheet after a chart sheet, stored as sheet2.xml")
        << "sheet_order.xlsx" << QList<QStringList>{{"ilk çalışma sayfası"}};
    QTest::newRow("1904 day count") << "dates_1904.xlsx" << QList<QStringList>{{"2024-03-01", "14:05:30"}};
    QTest::newRow("ISO date cells") << "iso_dates.xlsx"
                                    << QList<QStringList>{{"2024-03-01", "2024-03-01 10:30:15"}};
}

void TestXlsxReader::reads_the_first_worksheet_as_texts() {
    QFETCH(QString, file);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(read_first_sheet(fixture(file)).rows, rows);
}

void TestXlsxReader::tells_missing_cells_from_values() {
    const auto table = read_first_sheet(fixture(QStringLiteral("books.xlsx")));
    // Both sizes are compared before any indexing: a failed QCOMPARE ends the test, so the loops
    // never reach past a shorter table.
    QCOMPARE(table.present.size(), table.rows.size());
    // Nothing in this sheet is an empty text, so a value is exactly a non-empty text: the empty
    // row, the error value (E6) and the lower half of the merged shelf (G7) are missing.
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        QCOMPARE(table.present[r].size(), table.rows[r].size());
        for (qsizetype c = 0; c < table.rows[r].size(); ++c)
            QCOMPARE(table.present[r][c], !table.rows[r][c].isEmpty());
    }
}

void TestXlsxReader::places_cells_without_positions_in_order() {
    // Some writers leave out the row and cell references; a later reference still places a
    // cell, and rows above the first one written stay as empty rows.
    const QString path = dir_.filePath(QStringLiteral("no_refs.xlsx"));
    // The cells without a reference go to A2 and B2, then E2 jumps over C and D. The row without a
    // number follows row 2 as row 3. Column E is the furthest one used, so each row is filled up
    // to five texts.
    write_package(path,
                  one_sheet_package("<row r=\"2\"><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>7</v></c>"
                                    "<c r=\"E2\"><v>1.5</v></c></row>"
                                    "<row><c t=\"inlineStr\"><is><t>b</t></is></c></row>"));
    const auto table = read_first_sheet(path);
    QCOMPARE(table.rows,
             (QList<QStringList>{{"", "", "", "", ""}, {"a", "7", "", "", "1.5"}, {"b", "", "", "", ""}}));
    // Index 1 is sheet row 2. C2 and D2 are only filler: their text is empty and they count as
    // missing.
    QCOMPARE(table.present[1], (QList<bool>{true, true, false, false, true}));
}

void TestXlsxReader::refuses_unreadable_files_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: the package below
    QTest::addColumn<QByteArray>("sheet_data");
    QTest::addColumn<QString>("reason");

    QFile books(fixture(QStringLiteral("books.xlsx")));
    QVERIFY(books.open(QIODevice::ReadOnly));
    const QByteArray whole = books.readAll();

    // A zip archive keeps its directory at the end, so half a file still starts like an archive
    // but cannot be opened as one.
    QTest::newRow("truncated") << "truncated.xlsx" << whole.left(whole.size() / 2) << QByteArray()
                               << "bozuk ya da bir Excel (.xlsx) dosyası değil";
    QTest::newRow("text named .xlsx") << "notes.xlsx" << QByteArray("Kitap Adı;Yazar\nÇalıkuşu;Reşat Nuri\n")
                                      << QByteArray() << "bozuk ya da bir Excel (.xlsx) dosyası değil";
    // The length covers 8 signature bytes and 12 filler letters. The last escape ends before "j",
    // which is no hex digit.
    QTest::newRow("OLE file: .xls or password-protected")
        << "locked.xlsx" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1junkjunkjunk", 20) << QByteArray()
        << "parola korumalı ya da eski Excel (.xls) biçiminde";
    // The cell and the row are never closed, so the </sheetData> that follows does not match the
    // open tag.
    QTest::newRow("damaged sheet XML") << "broken_xml.xlsx" << QByteArray()
                                       << QByteArray("<row r=\"1\"><c><v>1</v>") << "sayfanın içeriği bozuk";
    // The last column of a sheet is XFD, number 16384; XFE is one past it.
    QTest::newRow("cell beyond the last column")
        << "far_cell.xlsx" << QByteArray() << QByteArray("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")
        << "sayfanın içeriği bozuk";
    // A sheet has 1048576 rows, so this is the first number out of range.
    QTest::newRow("row beyond the last row")
        << "far_row.xlsx" << QByteArray() << QByteArray("<row r=\"1048577\"><c><v>1</v></c></row>")
        << "sayfanın içeriği bozuk";
    // 17 << 20 is 17,825,792 blanks. They compress to a very small file, so the refusal has to
    // come from the unpacked size, not from the size on disk.
    QTest::newRow("text too long to be a cell, as a zip bomb has")
        << "long_text.xlsx" << QByteArray()
        << "<row r=\"1\"><c t=\"inlineStr\"><is><t>" + QByteArray(17 << 20, ' ') + "</t></is></c></row>"
        << "beklenmeyecek kadar büyük";
    // The package has no shared string table, so index 3 points at nothing.
    QTest::newRow("shared string that does not exist")
        << "bad_index.xlsx" << QByteArray() << QByteArray("<row r=\"1\"><c t=\"s\"><v>3</v></c></row>")
        << "sayfanın içeriği bozuk";
}

void TestXlsxReader::refuses_unreadable_files() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, sheet_data);
    QFETCH(QString, reason);
    const QString path = dir_.filePath(name);
    // Rows with sheet XML get a well-formed package around it; the others are written byte for
    // byte. The file object closes at the end of its block, so the bytes are on disk before they
    // are read back.
    if (sheet_data.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else {
        write_package(path, one_sheet_package(sheet_data));
    }
    const QString message = refusal_of(path);
    // Each refusal opens with the same words and then gives its reason; the whole message is
    // printed when either check fails.
    QVERIFY2(message.startsWith(QStringLiteral("Excel dosyası okunamadı: ")), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void TestXlsxReader::number_texts_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    // Whole numbers are written out in full digits, so an ISBN stored with an exponent comes back
    // as its 13 digits.
    QTest::newRow("ISBN in exponent form") << "9.789750718533E+12"
                                           << "9789750718533";
    QTest::newRow("whole number with a point") << "1234.0"
                                               << "1234";
    // Too large for a 64-bit integer, so a conversion through one would fail here.
    QTest::newRow("large whole number") << "1E+20"
                                        << "100000000000000000000";
    QTest::newRow("negative zero") << "-0"
                                   << "0";
    QTest::newRow("fraction") << "12.5"
                              << "12.5";
    // This value needs all 17 digits; cut to 15 it would read 0.3, which is a different double.
    QTest::newRow("shortest round trip") << "0.30000000000000004"
                                         << "0.30000000000000004";
    QTest::newRow("small fraction") << "0.00001"
                                    << "1e-05";
    // A decimal comma does not parse as a number, so the text comes back unchanged.
    QTest::newRow("not a number") << "12,5"
                                  << "12,5";
}

void TestXlsxReader::number_texts() {
    QFETCH(QString, stored);
    QFETCH(QString, text);
    QCOMPARE(platform::xlsx::number_text(stored), text);
}

void TestXlsxReader::date_texts_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("text");
    QTest::newRow("day 1") << "1" << false << "1900-01-01";
    // Excel counts a 29 February 1900 that never existed as day 60. Up to day 59 the count
    // therefore starts from 1899-12-31, and from day 61 on from 1899-12-30: 59 gives 28 February
    // and 61 gives 1 March.
    QTest::newRow("last day before Excel's 29 February") << "59" << false << "1900-02-28";
    QTest::newRow("first March 1900") << "61" << false << "1900-03-01";
    QTest::newRow("noon") << "45352.5" << false << "2024-03-01 12:00:00";
    // The value is 0.00000001 of a day, or 0.000864 seconds, short of noon; cutting off instead of
    // rounding would give 11:59:59.
    QTest::newRow("rounded to the second") << "45352.49999999" << false << "2024-03-01 12:00:00";
    // Below 1 there is no day to show: 0.75 of 24 hours is 18:00:00.
    QTest::newRow("time alone") << "0.75" << false << "18:00:00";
    // The 1904 count runs 1462 days behind the other one: 43890 + 1462 = 45352, the same day as in
    // the noon row.
    QTest::newRow("1904 count") << "43890" << true << "2024-03-01";
    // 2958465 is 9999-12-31. One day more, like a negative count, has no date to show and stays a
    // number.
    QTest::newRow("past year 9999") << "2958466" << false << "2958466";
    QTest::newRow("negative") << "-1" << false << "-1";
}

void TestXlsxReader::date_texts() {
    QFETCH(QString, stored);
    QFETCH(bool, date1904);
    QFETCH(QString, text);
    QCOMPARE(platform::xlsx::serial_date_text(stored, date1904), text);
}

void TestXlsxReader::date_formats_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("is_date");
    // Built-in formats come without a code here, so the id alone decides.
    QTest::newRow("built-in date") << 14 << "" << true;
    QTest::newRow("built-in date and time") << 22 << "" << true;
    QTest::newRow("built-in minutes and seconds") << 45 << "" << true;
    QTest::newRow("built-in number") << 4 << "" << false;
    QTest::newRow("built-in text") << 49 << "" << false;
    QTest::newRow("custom day.month.year") << 164 << "dd.mm.yyyy" << true;
    // The locale in brackets is no part of the date pattern, but brackets cannot simply be
    // skipped: in the next row [h] means elapsed hours.
    QTest::newRow("custom with locale") << 165 << "[$-41F]d mmmm yyyy dddd" << true;
    QTest::newRow("elapsed hours") << 166 << "[h]:mm:ss" << true;
    // In this row and the next two, y, d and h look like date letters but are quoted, part of a
    // colour name, or escaped.
    QTest::newRow("quoted unit") << 167 << "#,##0 \"ay\"" << false;
    QTest::newRow("colour section") << 168 << "[Red]0.00" << false;
    QTest::newRow("escaped letter") << 169 << "0.0\\h" << false;
    QTest::newRow("general") << 170 << "General" << false;
}

void TestXlsxReader::date_formats() {
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(bool, is_date);
    QCOMPARE(platform::xlsx::is_date_format(id, code), is_date);
}

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsx_reader.moc"
