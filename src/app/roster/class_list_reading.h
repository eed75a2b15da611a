#pragma once

#include "roster/student_pdf_row.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>

// Reads one class-list PDF in the helper process `selvor_pdf_reader`, never in this process: a
// file whose text expands without end, or that makes the PDF library abort, costs that file
// only. The helper runs without the database key, under a memory cap and a time limit.
struct ClassListReading {
    // A whole school's list takes a few tens of megabytes and seconds; a file that needs more
    // than this is no class list the school system writes.
    static constexpr qint64 default_memory_limit = qint64(1) << 30;
    static constexpr std::chrono::milliseconds default_time_limit{120000};
    // Far above the rows of any school, and what the program is willing to hold for one file.
    static constexpr qint64 output_limit = qint64(64) << 20;

    // The helper beside the running program.
    static QString default_reader_program();

    QString reader_program = default_reader_program();
    qint64 memory_limit = default_memory_limit;
    std::chrono::milliseconds time_limit = default_time_limit;

    // The file's rows, read on the calling (worker) thread; none when the file gives none, the
    // helper fails, crashes, reaches a limit or writes what is no frame of rows. Kills the
    // helper and answers none within a fraction of a second once `stop` answers true.
    QList<roster::StudentPdfRow> read(const QString& path, const std::function<bool()>& stop) const;
};
