#pragma once

// The school the apply crash test seeds and the class list its child applies to it.
#include "db/database_manager.h"
#include "roster/student_pdf_row.h"

namespace test {

// 300 students of 9/A to 9/F (numbers 1000 up), committed.
void seed_sync_school(DatabaseManager& db);

// The next year's list: the first 200 students moved up a grade, the last 100 missing, and
// 100 new students.
QList<roster::StudentPdfRow> next_year_class_list();

} // namespace test
