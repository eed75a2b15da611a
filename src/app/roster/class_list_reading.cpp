/*
 * Runs the reader program on one PDF under the time, memory and output limits and decodes the
 * frame it returns into student rows.
 */
#include "app/roster/class_list_reading.h"

#include "platform/helper_process.h"
#include "roster/pdf_rows_frame.h"

#include <QCoreApplication>
#include <QDir>

QString ClassListReading::default_reader_program() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("selvor_pdf_reader"));
}

QList<roster::StudentPdfRow> ClassListReading::read(const QString& path,
                                                    const std::function<bool()>& stop) const {
    const auto frame =
        platform::run_helper({reader_program, {path}, time_limit, memory_limit, output_limit}, stop);
    // A failed helper, an undecodable frame and a list without rows all come out as an empty list,
    // so callers cannot tell them apart.
    if (!frame)
        return {};
    return roster::rows_from_frame(*frame).value_or(QList<roster::StudentPdfRow>{});
}
