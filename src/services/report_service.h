#pragma once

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

// A spreadsheet report read from the database and not yet written, with what its boxes say.
// Writing it reads no database, so a window can leave that to a worker thread.
// The rows stay as read: turning them into cells (and freeing them) is the writer's work too.
struct SpreadsheetDraft {
    QStringList headers;
    sql::Rows rows;
    QString success_text;
    QString failure_prefix;
};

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
    // Reads the report's rows and saves them as a workbook at `path`, whole or not at all. On
    // success `message` is the text of the "Başarılı" box; on failure the text of the "Hata" box.
    ServiceResult write_spreadsheet(SpreadsheetReport report, const QString& path,
                                    const LoanRange& range = {});
    // The reading half: the report's rows into `draft`. The book list, the barcode list and the
    // loan history are read in steps with `between_steps` called between them (see
    // DatabaseManager::get_all_loans_for_export); when it answers false the draft holds only the rows read so
    // far. On failure `message` is the text of the "Hata" box, its cause logged.
    ServiceResult draft_spreadsheet(SpreadsheetReport report, const LoanRange& range, SpreadsheetDraft& draft,
                                    const std::function<bool()>& between_steps = {});
    // The writing half: reads no database, so any thread may call it. Answers as write_spreadsheet.
    static ServiceResult write_draft(SpreadsheetDraft draft, const QString& path);

private:
    DatabaseManager& db;
};
