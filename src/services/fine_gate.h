#pragma once

#include "services/service_result.h"

#include <QtGlobal>

class DatabaseManager;

// Whether a student's debts lead on to the discipline dialog. The checks run in a fixed order:
// the fines switch, the student's fine record, then what he owes now (settled debt, running ban,
// and the live fine of his overdue copies). Settings and rows are read afresh at every call.
class FineGate {
public:
    explicit FineGate(DatabaseManager& db_) : db(db_) {}

    // `manuel_tetikleme`: the librarian asked from the student card; otherwise the silent check
    // after a return. Answers success when the dialog is due:
    // - fines switched off: refused, code fines_off, with the text a manual call shows;
    // - no fine record for the id: refused, code student_not_found, with its text (a failed read
    //   of the record is thrown, as the database's other failures are);
    // - silent call: success only when something is owed, else refused with nothing_to_settle;
    // - manual call: success, with code confirm_required and the question to ask first when an
    //   overdue copy is still out.
    ServiceResult check(qint64 ogrenci_id, bool manuel_tetikleme);

    DatabaseManager& db;
};
