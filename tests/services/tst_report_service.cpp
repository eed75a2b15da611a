#include "services/report_service.h"

#include "support/circulation_rows.h"
#include "support/file_modes.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"
#include "support/xlsx_reader.h"

#include <QFile>
#include <QTest>

using namespace test;

namespace {

const LoanRange february_to_5_march{QStringLiteral("2025-02-01"), QStringLiteral("2025-03-05")};

// Texts a spreadsheet program would take for formulas, digit-only numbers that must stay text,
// an archived student, and loans on both ends of the range and one outside it.
void seed_school(DatabaseManager& db) {
    add_student(db, {.ogrenci_id = 1,
                     .okul_no = QStringLiteral("0042"),
                     .ad = QStringLiteral("=Ayşe"),
                     .soyad = QStringLiteral("@Kaya"),
                     .sinif = QStringLiteral("-9/A")});
    add_student(db, {.ogrenci_id = 2,
                     .okul_no = QStringLiteral("77"),
                     .ad = QStringLiteral("Eski"),
                     .durum = QStringLiteral("Arsiv")});
    raw_conn(db).execute(QStringLiteral(
        "INSERT INTO Kitaplar (kitap_id, isbn, kitap_adi, yazar, yayinevi, baski_yili, kategori, cevirmen,"
        " sayfa_sayisi, dil, raf_no, durum, kapak_url) VALUES ('0007', '9789750000001', '=HYPERLINK(\"x\")',"
        " '+90 555', 'Can', '2004', NULL, NULL, '320', 'TR', '12', 'OduncVerildi', NULL)"));
    raw_conn(db).commit();
    insert(db, LoanRow{10, "0007", 1, "2025-02-01", "2025-02-15", "2025-02-10"});
    insert(db, LoanRow{11, "0007", 1, "2025-03-05", "2025-03-20"});
    insert(db, LoanRow{12, "0007", 2, "2025-01-31", "2025-02-14", "2025-02-02"});
    insert(db, ReservationRow{1, "9789750000001", 1, "2025-03-01"});
}

QStringList rendered(const QList<QStringList>& rows) {
    QStringList out;
    for (const QStringList& row : rows)
        out << row.join(u'|');
    return out;
}

} // namespace

class TestReportService : public QObject {
    Q_OBJECT

private slots:
    void each_report_reads_back_with_its_layout_data();
    void each_report_reads_back_with_its_layout();
    void a_failing_report_leaves_no_file_data();
    void a_failing_report_leaves_no_file();
    void the_loan_history_is_named_after_its_range();
};

void TestReportService::each_report_reads_back_with_its_layout_data() {
    QTest::addColumn<SpreadsheetReport>("report");
    QTest::addColumn<LoanRange>("range");
    QTest::addColumn<QStringList>("rows"); // header row first
    QTest::addColumn<QString>("answer");

    QTest::newRow("books")
        << SpreadsheetReport::books << LoanRange{}
        << QStringList{"s:Kitap ID|s:ISBN|s:Kitap Adı|s:Yazar|s:Yayınevi|s:Baskı Yılı|s:Kategori|"
                       "s:Çevirmen|s:Sayfa Sayısı|s:Dil|s:Raf No|s:Durum|s:Kapak URL",
                       "s:0007|s:9789750000001|s:=HYPERLINK(\"x\")|s:+90 555|s:Can|s:2004|||"
                       "s:320|s:TR|s:12|s:OduncVerildi"}
        << "Kaydedildi.";
    QTest::newRow("students") << SpreadsheetReport::students << LoanRange{}
                              << QStringList{"s:Okul No|s:Ad|s:Soyad|s:Sınıf",
                                             "s:0042|s:=Ayşe|s:@Kaya|s:-9/A"}
                              << "Kaydedildi.";
    // Both ends of the range count, newest first; an open loan has no return day.
    QTest::newRow("loans")
        << SpreadsheetReport::loans << february_to_5_march
        << QStringList{"s:İşlem ID|s:Kitap ID|s:Kitap Adı|s:ISBN|s:Okul No|s:Ad|s:Soyad|s:Sınıf|"
                       "s:Alış Tarihi|s:Son Teslim Tarihi|s:Teslim Edilen Tarih",
                       "n:11|s:0007|s:=HYPERLINK(\"x\")|s:9789750000001|s:0042|s:=Ayşe|s:@Kaya|"
                       "s:-9/A|s:2025-03-05|s:2025-03-20",
                       "n:10|s:0007|s:=HYPERLINK(\"x\")|s:9789750000001|s:0042|s:=Ayşe|s:@Kaya|"
                       "s:-9/A|s:2025-02-01|s:2025-02-15|s:2025-02-10"}
        << "Seçili tarih aralığındaki veriler başarıyla kaydedildi.";
    QTest::newRow("loans, start after end")
        << SpreadsheetReport::loans << LoanRange{QStringLiteral("2025-03-05"), QStringLiteral("2025-02-01")}
        << QStringList{"s:İşlem ID|s:Kitap ID|s:Kitap Adı|s:ISBN|s:Okul No|s:Ad|s:Soyad|s:Sınıf|"
                       "s:Alış Tarihi|s:Son Teslim Tarihi|s:Teslim Edilen Tarih"}
        << "Seçili tarih aralığındaki veriler başarıyla kaydedildi.";
    QTest::newRow("reservations")
        << SpreadsheetReport::reservations << LoanRange{}
        << QStringList{"s:Kitap Adı|s:ISBN|s:Öğrenci Ad|s:Soyad|s:Sınıf|s:Tarih|s:Durum",
                       "s:=HYPERLINK(\"x\")|s:9789750000001|s:=Ayşe|s:@Kaya|s:-9/A|"
                       "s:2025-03-01|s:Bekliyor"}
        << "Kaydedildi.";
    QTest::newRow("barcode list") << SpreadsheetReport::barcode_list << LoanRange{}
                                  << QStringList{"s:kitap_id|s:kitap_adi", "s:0007|s:=HYPERLINK(\"x\")"}
                                  << "Barkod listesi kaydedildi.";
}

void TestReportService::each_report_reads_back_with_its_layout() {
    QFETCH(SpreadsheetReport, report);
    QFETCH(LoanRange, range);
    QFETCH(QStringList, rows);
    QFETCH(QString, answer);
    TempDatabase temp;
    auto db = temp.open();
    seed_school(*db);
    const QString path = temp.folder() + QStringLiteral("/rapor.xlsx");
    const ServiceResult result = ReportService(*db).write_spreadsheet(report, path, range);
    QVERIFY2(result.success, qPrintable(result.message));
    QCOMPARE(result.message, answer);
    // The lists name pupils, their classes and loans: their owner alone reads them.
    QVERIFY(is_owner_only(path));
    const QList<SheetCells> sheets = read_xlsx(path);
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets[0].name, "Sheet1");
    QCOMPARE(rendered(sheets[0].rows), rows);
}

void TestReportService::a_failing_report_leaves_no_file_data() {
    QTest::addColumn<SpreadsheetReport>("report");
    QTest::addColumn<bool>("folder_missing"); // else the database fails
    QTest::addColumn<QString>("message_start");
    QTest::newRow("books, database") << SpreadsheetReport::books << false << "no such table";
    QTest::newRow("loans, database") << SpreadsheetReport::loans << false
                                     << "Dışa aktarım sırasında hata oluştu:\nno such table";
    QTest::newRow("students, folder") << SpreadsheetReport::students << true << "Dosya oluşturulamadı: ";
    QTest::newRow("loans, folder") << SpreadsheetReport::loans << true
                                   << "Dışa aktarım sırasında hata oluştu:\nDosya oluşturulamadı: ";
}

void TestReportService::a_failing_report_leaves_no_file() {
    QFETCH(SpreadsheetReport, report);
    QFETCH(bool, folder_missing);
    QFETCH(QString, message_start);
    TempDatabase temp;
    auto db = temp.open();
    seed_school(*db);
    const QString path =
        temp.folder() + (folder_missing ? QStringLiteral("/yok/rapor.xlsx") : QStringLiteral("/rapor.xlsx"));
    if (!folder_missing) {
        raw_conn(*db).execute(QStringLiteral("ALTER TABLE Kitaplar RENAME TO Kitaplar_eski"));
        raw_conn(*db).execute(QStringLiteral("ALTER TABLE Ogrenciler RENAME TO Ogrenciler_eski"));
    }
    const ServiceResult result = ReportService(*db).write_spreadsheet(report, path, february_to_5_march);
    QVERIFY(!result.success);
    QVERIFY2(result.message.startsWith(message_start), qPrintable(result.message));
    QVERIFY(!QFile::exists(path));
}

void TestReportService::the_loan_history_is_named_after_its_range() {
    QCOMPARE(ReportService::proposed_file_name(SpreadsheetReport::loans,
                                               {QStringLiteral("2024-04-15"), QStringLiteral("2024-05-15")}),
             "OduncGecmisi_2024-04-15_2024-05-15.xlsx");
    QCOMPARE(ReportService::proposed_file_name(SpreadsheetReport::books), "Kitaplar.xlsx");
    QCOMPARE(ReportService::proposed_file_name(SpreadsheetReport::students), "Ogrenciler.xlsx");
    QCOMPARE(ReportService::proposed_file_name(SpreadsheetReport::reservations), "Rezervasyonlar.xlsx");
    QCOMPARE(ReportService::proposed_file_name(SpreadsheetReport::barcode_list), "BarkodListesi.xlsx");
}

QTEST_GUILESS_MAIN(TestReportService)
#include "tst_report_service.moc"
