#pragma once

#include "db/sql.h"

#include <QString>

#include <exception>
#include <functional>

// The reads over the whole loan history, the ledger or the catalogue behind the statistics page,
// the longer report lists and the dialogs that open with them, on any connection: DatabaseManager
// answers some of them on its own connection, a page's read worker on a connection of its own
// thread. Each fetches all its rows; the column names and their order
// are what callers read.
namespace report_reads {

// sinif, toplam_odunc: the loans of the active students per class, most first.
sql::Rows stats_by_class(sql::Connection& conn);
// ay, adet per lending month, oldest first. A failed read is printed and answers no rows; a
// stopped one (sql::Error::is_stop) throws.
sql::Rows monthly_reading_trend(sql::Connection& conn);
// kategori, adet per category of the copies, most first. A failed read is printed and answers
// no rows; a stopped one throws.
sql::Rows category_distribution(sql::Connection& conn);
// kitap_adi, yazar, toplam: the titles lent most, at most `limit`.
sql::Rows most_read_books(sql::Connection& conn, int limit);
// The waiting reservations with their titles and students, oldest first.
sql::Rows waiting_reservations(sql::Connection& conn);
// The same read in two parts, for a reader that counts its rows before it streams them: the
// SELECT without its order, and the order.
QString waiting_reservations_select();
QString waiting_reservations_order();

// Every registration day (kayit_tarihi as stored) with its number of copies of any state,
// newest first; the copies catalogued before days were recorded form one group with a null day,
// last.
sql::Rows label_days(sql::Connection& conn);

// Every ledger row with its student's ad, soyad and okul_no (null when the student row is
// missing), newest first.
sql::Rows whole_ledger(sql::Connection& conn);
// How a failed read of the whole ledger is reported: printed, and the ledger shown empty.
void print_whole_ledger_failure(const std::exception& e);

// Opens a read connection of the calling thread's own to the program's file, keyed as the program
// keys it; it refuses to write. Any thread may call it.
using ConnectionOpener = std::function<sql::Connection()>;

} // namespace report_reads
