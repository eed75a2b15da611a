/*
 * Writes the school's lists to xlsx files through ReportService and reads them back to compare
 * cells, answers and file names. Each test that writes opens its own temporary database and fills
 * it with one of two seeds: a small one with awkward texts, or a long loan history for the tests
 * of order, progress and stopping. Failed and stopped runs are judged by what is left in the
 * folder as well as by the result.
 */
#include "services/report_service.h"

#include "support/circulation_rows.h"
#include "support/file_modes.h"
#include "support/raw_sql.h"
#include "support/temp_database.h"
#include "support/xlsx_reader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

using namespace test;

namespace {

// Fits the loans of seed_school: loan 10 is lent on the first day, loan 11 on the last, and loan
// 12 one day before the range. An end taken as exclusive would lose a row.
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
    // The copy goes in before the loans and the reservation that name it. Three of its columns are
    // NULL to show how empty cells read back, and the id 0007 would lose its zeros if written as a
    // number.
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

// One pupil's loans of one copy, 2,500 of them, so the writing tells its progress twice on the
// way: lent on days that follow neither the ids nor the order they are stored in, several a day.
// Only the loan with id 360, one of the oldest day's, has come back. One more loan names a pupil
// who is gone: it is counted, but not written.
QDate lending_day(qint64 islem_id) {
    // 37 and 360 share no factor, so 360 ids in a row fall on 360 different days: id 1 on
    // 2024-02-07, id 2 on 2024-03-15. The 2500 ids thus put six or seven loans on each day, and id
    // 360 leaves remainder 0, which is 2024-01-01.
    return QDate(2024, 1, 1).addDays(islem_id * 37 % 360);
}

qint64 seed_long_history(DatabaseManager& db) {
    add_student(db, {.ogrenci_id = 1,
                     .okul_no = QStringLiteral("0042"),
                     .ad = QStringLiteral("Ayşe"),
                     .soyad = QStringLiteral("Işık"),
                     .sinif = QStringLiteral("9/Ç")});
    insert(db, CopyRow{"K1", {}, "Çalıkuşu"});
    QList<sql::Params> loans;
    // The ids go in from 2500 down to 1, so a report that kept the insertion order would fail the
    // order check.
    for (qint64 id = 2500; id >= 1; --id)
        loans.append({id, QStringLiteral("K1"), 1, lending_day(id).toString(Qt::ISODate),
                      QStringLiteral("2024-01-15"),
                      id == 360 ? QVariant(QStringLiteral("2024-01-10")) : QVariant()});
    raw_conn(db).cursor().executemany(
        QStringLiteral("INSERT INTO Odunc_Islemleri (islem_id, kitap_id, ogrenci_id, alis_tarihi,"
                       " son_teslim_tarihi, teslim_tarihi) VALUES (?, ?, ?, ?, ?, ?)"),
        loans);
    // SQLite ignores a change of foreign_keys while a transaction is open, so the rows are
    // committed first. With the check still on, loan 2501 for the absent pupil 99 would be
    // refused.
    raw_conn(db).commit();
    raw_conn(db).execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    insert(db, LoanRow{2501, "K1", 99, "2024-06-01", "2024-06-15"});
    raw_conn(db).execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // This is 2500, without loan 2501; the caller adds one where it means the counted total.
    return loans.size();
}

// The long history's ids in the report's order: newest lending day first, within a day the
// highest id first.
QStringList long_history_ids(qint64 loans) {
    QList<qint64> ids;
    for (qint64 id = 1; id <= loans; ++id)
        ids << id;
    // Pairs compare the day first and then the id, and > turns both round: ids 360 and 720 share
    // 2024-01-01, so 720 comes before 360.
    std::sort(ids.begin(), ids.end(),
              [](qint64 a, qint64 b) { return std::pair(lending_day(a), a) > std::pair(lending_day(b), b); });
    QStringList out;
    for (qint64 id : ids)
        out << QStringLiteral("n:%1").arg(id);
    return out;
}

// Cells carry their kind in front, s: for text and n: for a number, and an empty cell is an empty
// string, so two gaps in a row read as "s:2004|||s:320".
QStringList rendered(const QList<QStringList>& rows) {
    QStringList out;
    for (const QStringList& row : rows)
        out << row.join(u'|');
    return out;
}

} // namespace

// Qt Test calls the slot ending in _data first to fill a table, then runs the slot of the same
// name once for each row. QFETCH must use the name and type the column was added with.
class TestReportService : public QObject {
    Q_OBJECT

private slots:
    void each_report_reads_back_with_its_layout_data();
    void each_report_reads_back_with_its_layout();
    void a_failing_report_leaves_no_file_data();
    void a_failing_report_leaves_no_file();
    void the_loan_history_is_named_after_its_range();
    void a_long_history_is_written_whole_with_its_progress();
    void a_stopped_report_leaves_the_old_file_and_no_draft();
};

void TestReportService::each_report_reads_back_with_its_layout_data() {
    QTest::addColumn<SpreadsheetReport>("report");
    QTest::addColumn<LoanRange>("range");
    QTest::addColumn<QStringList>("rows"); // header row first
    QTest::addColumn<QString>("answer");

    // The NULL in the last column leaves no cell at all, so the row ends after the status, while
    // the two NULLs in the middle keep their places as empty cells.
    QTest::newRow("books")
        << SpreadsheetReport::books << LoanRange{}
        << QStringList{"s:Kitap ID|s:ISBN|s:Kitap Adı|s:Yazar|s:Yayınevi|s:Baskı Yılı|s:Kategori|"
                       "s:Çevirmen|s:Sayfa Sayısı|s:Dil|s:Raf No|s:Durum|s:Kapak URL",
                       "s:0007|s:9789750000001|s:=HYPERLINK(\"x\")|s:+90 555|s:Can|s:2004|||"
                       "s:320|s:TR|s:12|s:OduncVerildi"}
        << "Kaydedildi.";
    // The archived pupil with number 77 is left out.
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
    // A reversed range is not an error: it matches no loan and still succeeds, with the header
    // alone.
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
    const ServiceResult result = ReportService::write_spreadsheet(db->export_reading(), report, path, range);
    QVERIFY2(result.success, qPrintable(result.message));
    QCOMPARE(result.message, answer);
    // The lists name pupils, their classes and loans: their owner alone reads them.
    QVERIFY(is_owner_only(path));
    const QList<SheetCells> sheets = read_xlsx(path);
    // Checked before sheets[0] is read: QCOMPARE leaves the test on failure, so an empty list is
    // never indexed.
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets[0].name, "Sheet1");
    QCOMPARE(rendered(sheets[0].rows), rows);
}

void TestReportService::a_failing_report_leaves_no_file_data() {
    QTest::addColumn<SpreadsheetReport>("report");
    QTest::addColumn<bool>("folder_missing"); // else the database fails
    QTest::addColumn<QString>("message_start");
    // The loans report puts a line of its own in front of the cause, while books and students pass
    // the cause on bare.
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
    // Renaming the tables after seeding makes the queries fail although the target folder can be
    // written to. In the other rows the database stays whole and the folder yok is never created.
    if (!folder_missing) {
        raw_conn(*db).execute(QStringLiteral("ALTER TABLE Kitaplar RENAME TO Kitaplar_eski"));
        raw_conn(*db).execute(QStringLiteral("ALTER TABLE Ogrenciler RENAME TO Ogrenciler_eski"));
    }
    const ServiceResult result =
        ReportService::write_spreadsheet(db->export_reading(), report, path, february_to_5_march);
    QVERIFY(!result.success);
    QVERIFY2(result.message.startsWith(message_start), qPrintable(result.message));
    QVERIFY(!QFile::exists(path));
    // Nor a draft beside it.
    QCOMPARE(QDir(temp.folder()).entryList({QStringLiteral("rapor*")}, QDir::Files | QDir::Hidden),
             QStringList());
}

void TestReportService::a_long_history_is_written_whole_with_its_progress() {
    TempDatabase temp;
    auto db = temp.open();
    const qint64 loans = seed_long_history(*db);
    const QString path = temp.folder() + QStringLiteral("/rapor.xlsx");
    QList<std::pair<qint64, qint64>> told;
    const auto note_progress = [&](qint64 written, qint64 total) {
        told.append({written, total});
    };
    // The empty range takes in the whole history; february_to_5_march would match none of these
    // loans of 2024.
    const ServiceResult result = ReportService::write_spreadsheet(
        db->export_reading(), SpreadsheetReport::loans, path, {}, note_progress);
    QVERIFY2(result.success, qPrintable(result.message));
    // From none through every thousand rows, of the counted loans, to all that were written.
    QList<std::pair<qint64, qint64>> expected{{0, loans + 1}};
    for (qint64 written = 1000; written <= loans; written += 1000)
        expected.append({written, loans + 1});
    // The expected calls are (0, 2501), (1000, 2501), (2000, 2501) and (2500, 2500). The total is
    // first a count that includes the loan of the missing pupil, and the closing call replaces it
    // with the rows written, so the progress ends full.
    expected.append({loans, loans});
    QCOMPARE(told, expected);
    // Newest lending first and, within a day, the highest id first, across every thousand rows.
    const QList<QStringList> rows = read_xlsx(path).value(0).rows;
    // The extra one is the header row here, not the unwritten loan.
    QCOMPARE(rows.size(), loans + 1);
    QStringList ids;
    for (const QStringList& row : rows.mid(1))
        ids << row.value(0);
    QCOMPARE(ids, long_history_ids(loans));
    // The oldest day holds ids 360, 720 and so on up to 2160, so 360 closes the list. As the one
    // returned loan it alone fills the eleventh column, and the blank fourth cell is the ISBN the
    // copy lacks.
    QCOMPARE(rows.last(), (QStringList{"n:360", "s:K1", "s:Çalıkuşu", "", "s:0042", "s:Ayşe", "s:Işık",
                                       "s:9/Ç", "s:2024-01-01", "s:2024-01-15", "s:2024-01-10"}));
}

void TestReportService::a_stopped_report_leaves_the_old_file_and_no_draft() {
    TempDatabase temp;
    auto db = temp.open();
    seed_long_history(*db);
    const QString path = temp.folder() + QStringLiteral("/rapor.xlsx");
    // The target path already holds known bytes, so an overwrite would show in the comparison at
    // the end.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("eski rapor");
    old.close();
    int asked = 0;
    // The last argument is asked whether to stop: it says no the first time and yes the second. A
    // count of exactly 2 afterwards shows that it is not asked again once it has said yes.
    const ServiceResult result = ReportService::write_spreadsheet(
        db->export_reading(), SpreadsheetReport::loans, path, {}, {}, [&] { return ++asked == 2; });
    QVERIFY(!result.success);
    QCOMPARE(result.code, result_code::CANCELLED);
    QCOMPARE(asked, 2);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("eski rapor"));
    QCOMPARE(QDir(temp.folder()).entryList({QStringLiteral("rapor*")}, QDir::Files | QDir::Hidden),
             QStringList{"rapor.xlsx"});
}

void TestReportService::the_loan_history_is_named_after_its_range() {
    // The loans name carries both days of its range, first day first; the other lists are asked
    // for without a range and have fixed names.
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
