#pragma once

#include "roster/student_pdf_row.h"

#include <QByteArray>
#include <QList>

#include <optional>

// How the class-list reading helper hands the rows of one file to the program: a fixed mark,
// the number of rows, then each row's six texts, in Qt's data stream format.
namespace roster {

QByteArray framed_rows(const QList<StudentPdfRow>& rows);

// The rows of a whole frame; nothing when the bytes are not one (cut short, followed by more,
// or from something else), so a helper that died while writing gives no rows.
std::optional<QList<StudentPdfRow>> rows_from_frame(const QByteArray& frame);

} // namespace roster
