// The spreadsheet reports: their sources, file names, headers and answers.
#include "services/report_service.h"

#include "core/app_error.h"
#include "core/app_log_channel.h"
#include "platform/xlsx_writer.h"

namespace {

// The fixed texts of one report; the rows come separately through read_rows.
struct ExportSpec {
    QString file_name;
    QStringList headers;
    QString success_text;
    QString failure_prefix;
};

// The success text that books, students and reservations have in common.
const QString saved = QStringLiteral("Kaydedildi.");

// The range matters only to the loans report, whose file name carries it; the other reports ignore
// it. The headers must follow the column order of the rows that read_rows delivers for the same
// report.
ExportSpec spec_of(SpreadsheetReport report, const LoanRange& range) {
    switch (report) {
    case SpreadsheetReport::books:
        return {QStringLiteral("Kitaplar.xlsx"),
                {QStringLiteral("Kitap ID"), QStringLiteral("ISBN"), QStringLiteral("Kitap Adı"),
                 QStringLiteral("Yazar"), QStringLiteral("Yayınevi"), QStringLiteral("Baskı Yılı"),
                 QStringLiteral("Kategori"), QStringLiteral("Çevirmen"), QStringLiteral("Sayfa Sayısı"),
                 QStringLiteral("Dil"), QStringLiteral("Raf No"), QStringLiteral("Durum"),
                 QStringLiteral("Kapak URL")},
                saved,
                {}};
    case SpreadsheetReport::students:
        return {QStringLiteral("Ogrenciler.xlsx"),
                {QStringLiteral("Okul No"), QStringLiteral("Ad"), QStringLiteral("Soyad"),
                 QStringLiteral("Sınıf")},
                saved,
                {}};
    case SpreadsheetReport::loans:
        // Both texts go into the name unchanged, giving OduncGecmisi_<start>_<end>.xlsx.
        return {QStringLiteral("OduncGecmisi_") + range.start + u'_' + range.end + QStringLiteral(".xlsx"),
                {QStringLiteral("İşlem ID"), QStringLiteral("Kitap ID"), QStringLiteral("Kitap Adı"),
                 QStringLiteral("ISBN"), QStringLiteral("Okul No"), QStringLiteral("Ad"),
                 QStringLiteral("Soyad"), QStringLiteral("Sınıf"), QStringLiteral("Alış Tarihi"),
                 QStringLiteral("Son Teslim Tarihi"), QStringLiteral("Teslim Edilen Tarih")},
                QStringLiteral("Seçili tarih aralığındaki veriler başarıyla kaydedildi."),
                QStringLiteral("Dışa aktarım sırasında hata oluştu:\n")};
    case SpreadsheetReport::reservations:
        return {QStringLiteral("Rezervasyonlar.xlsx"),
                {QStringLiteral("Kitap Adı"), QStringLiteral("ISBN"), QStringLiteral("Öğrenci Ad"),
                 QStringLiteral("Soyad"), QStringLiteral("Sınıf"), QStringLiteral("Tarih"),
                 QStringLiteral("Durum")},
                saved,
                {}};
    case SpreadsheetReport::barcode_list:
        return {QStringLiteral("BarkodListesi.xlsx"),
                {QStringLiteral("kitap_id"), QStringLiteral("kitap_adi")},
                QStringLiteral("Barkod listesi kaydedildi."),
                {}};
    }
    throw core::AppError(QStringLiteral("Bilinmeyen rapor."));
}

// Hands the sink to the read that belongs to the report. The sink is a pair of callbacks: the
// first takes the row count, the second takes one row and answers false to end the reading. No
// fallback follows the switch because write_spreadsheet calls spec_of first, which throws for an
// unknown report.
void read_rows(const ExportReading& reading, SpreadsheetReport report, const LoanRange& range,
               const ExportReading::Sink& sink) {
    switch (report) {
    case SpreadsheetReport::books:
        return reading.books(sink);
    case SpreadsheetReport::students:
        return reading.students(sink);
    case SpreadsheetReport::loans:
        return reading.loans(range.start, range.end, sink);
    case SpreadsheetReport::reservations:
        return reading.reservations(sink);
    case SpreadsheetReport::barcode_list:
        return reading.barcode_list(sink);
    }
}

// How often the writing tells its progress and asks whether to stop.
constexpr qint64 rows_between_reports = 1000;

} // namespace

QString ReportService::proposed_file_name(SpreadsheetReport report, const LoanRange& range) {
    return spec_of(report, range).file_name;
}

ServiceResult ReportService::write_spreadsheet(const ExportReading& reading, SpreadsheetReport report,
                                               const QString& path, const LoanRange& range,
                                               const ExportProgress& progress,
                                               const std::function<bool()>& stop) {
    // Looked up before the try because the catch block needs failure_prefix too.
    const ExportSpec spec = spec_of(report, range);
    try {
        // The writer isn't told the path until finish, so every return before that call leaves
        // nothing there.
        platform::xlsx::WorkbookWriter writer;
        writer.add_sheet(QStringLiteral("Sheet1"), spec.headers, platform::xlsx::HeaderStyle::bold_bordered);
        // These three live outside the callbacks because they are changed during the reading and
        // needed after it.
        qint64 total = 0;
        qint64 written = 0;
        bool stopped = false;
        // Captures by reference, so each call reports the counts as they are at that moment.
        // Without a progress function it does nothing.
        const auto tell = [&] {
            if (progress)
                progress(written, total);
        };
        read_rows(reading, report, range,
                  {[&](qint64 rows) {
                       // The count has to arrive before the first row; the report that follows is
                       // then 0 of the total.
                       total = rows;
                       tell();
                   },
                   [&](const sql::Row& row) {
                       writer.add_row(row.values());
                       // Counted after the row was added, so row 1000 is the first to get past
                       // this test. A report of 2500 rows tells 0, 1000, 2000 and, after the loop,
                       // 2500.
                       if (++written % rows_between_reports != 0)
                           return true;
                       tell();
                       // Kept in a variable because read_rows returns nothing: afterwards a
                       // stopped reading would look like a finished one.
                       stopped = stop && stop();
                       return !stopped;
                   }});
        // Asked once more for the rows after the last full thousand; a report under 1000 rows is
        // asked only here. A stop already noted is not asked about again.
        if (stopped || (stop && stop()))
            return ServiceResult(false, QStringLiteral("Dışa aktarım durduruldu."), result_code::CANCELLED);
        // All are written: the count may have been a bound (the loans of a missing copy or pupil).
        total = written;
        // Both numbers are now equal: if 1200 rows were announced and 1190 came, this tells 1190
        // of 1190. The saving still follows and can still fail.
        tell();
        writer.finish(path);
        return ServiceResult(true, spec.success_text);
    } catch (const std::exception& e) {
        // Only the loans report has a prefix, and it ends in a line break, so the cause stands on
        // a line of its own.
        const QString message = spec.failure_prefix + core::error_text(e);
        core::app_log_error(message, e);
        return ServiceResult(false, message, result_code::EXCEPTION);
    }
}
