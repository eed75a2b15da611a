#pragma once

// Registers and class-list rows for the synchronisation tests, written as short texts.
#include "db/database_manager.h"
#include "roster/student_pdf_row.h"

#include <QHash>
#include <QStringList>

namespace test {

// Students from "unit|no|ad|soyad|sinif[|durum[|loan|debt]]": an empty class is stored as NULL,
// "loan" gives the student an open loan and "debt" a fixed fine of 5 TL owed. Answers the ids by
// school number.
QHash<QString, qint64> add_register(DatabaseManager& db, const QStringList& students);

// Rows of one file from "no|ad|soyad|sinif[|unit[|file]]" (file "liste.pdf" unless given).
QList<roster::StudentPdfRow> class_list_rows(const QStringList& rows);

// Every student row, in id order, as "id|okul_no|okul_birimi|ad|soyad|sinif|durum".
QStringList register_dump(DatabaseManager& db);

} // namespace test
