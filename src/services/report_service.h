#pragma once

#include "db/export_reading.h"
#include "db/sql.h"
#include "services/service_result.h"

#include <QString>

#include <functional>

class DatabaseManager;

// The report lists of the reports page, each shown in the shared result table.
enum class ReportList {
    overdue,
    fined_students,
    most_read,
    on_loan,
    due_today,
    reservations,
    loans_per_class
};

// The spreadsheet reports: one sheet "Sheet1" each, a header row, then the source's rows.
enum class SpreadsheetReport { books, students, loans, reservations, barcode_list };

// The loan history's range as "yyyy-MM-dd" texts, both days included; not checked, so a start
// after the end gives no loans.
struct LoanRange {
    QString start;
    QString end;
};

// How far a spreadsheet report has come: `written` of its `total` rows are in the workbook.
using ExportProgress = std::function<void(qint64 written, qint64 total)>;

// What each report list and spreadsheet report reads, how it is headed, what follows it and
// what the user reads when it fails. Only reads the database; every failure is an answer.
class ReportService {
public:
    explicit ReportService(DatabaseManager& db_manager) : db(db_manager) {}

    // On success: extra DATA the rows as the source gives them, REPORT_HEADERS the column headers,
    // REPORT_OVERDUE whether every row takes the overdue colour, REPORT_SUMMARY_TITLE the title of
    // the box that follows (absent for a list without one) and `message` its text. On failure
    // `message` is the text of the "Hata" box.
    ServiceResult report_list(ReportList list);
    // The read of a list that goes over the whole loan history, on a connection of the caller's
    // own (a worker's read connection); empty for a list the window's connection reads at once.
    static std::function<sql::Rows(sql::Connection&)> list_read_on_own_connection(ReportList list);
    // What report_list answers once the list's rows were read elsewhere, or once that read
    // failed with `e` (its cause logged).
    static ServiceResult list_answer(ReportList list, const sql::Rows& rows);
    static ServiceResult list_failure(ReportList list, const std::exception& e);

    // The file name the save dialog proposes.
    static QString proposed_file_name(SpreadsheetReport report, const LoanRange& range = {});
    // Reads the report's rows through `reading` and saves them as a workbook at `path`, whole or
    // not at all. The rows go from the database into the file one at a time, never all held, and
    // the window's connection is not used: any one thread may call it. `progress` hears of the
    // rows written, at the start, every thousand rows and at the end; `stop`, asked as often, ends
    // the writing when it answers true, leaving no file at `path` (answer code CANCELLED). On
    // success `message` is the text of the "Başarılı" box; on failure the text of the "Hata" box,
    // its cause logged.
    static ServiceResult write_spreadsheet(const ExportReading& reading, SpreadsheetReport report,
                                           const QString& path, const LoanRange& range = {},
                                           const ExportProgress& progress = {},
                                           const std::function<bool()>& stop = {});

private:
    DatabaseManager& db;
};
