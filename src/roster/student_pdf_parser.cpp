/*
 * Turns file paths into student rows, file by file in the given order. An empty path, a file whose
 * pages cannot be read and a file without student rows all end as an empty list, so parse_files
 * records the same error for each and goes on with the next path.
 */
#include "roster/student_pdf_parser.h"

#include <QFileInfo>

namespace roster {

ParsedFiles StudentPdfParser::parse_files(const QStringList& paths) const {
    ParsedFiles parsed;
    for (const QString& path : paths) {
        const QList<StudentPdfRow> rows = parse_file(path);
        if (rows.isEmpty())
            parsed.errors.append(unreadable_file_error(QFileInfo(path).fileName()));
        parsed.rows.append(rows);
    }
    return parsed;
}

QList<StudentPdfRow> StudentPdfParser::parse_file(const QString& path) const {
    if (path.isEmpty())
        return {};
    const auto pages = platform::read_pdf_pages(path);
    if (!pages)
        return {};
    return parse_pages(*pages, QFileInfo(path).fileName());
}

QList<StudentPdfRow> StudentPdfParser::parse_pages(const QList<PdfPage>& pages,
                                                   const QString& source_file) const {
    QList<StudentPdfRow> rows;
    for (const PdfPage& page : pages) {
        const QList<StudentPdfRow> text_rows = _parse_pdf_text(page.text, source_file);
        const QList<StudentPdfRow> coordinate_rows = _parse_pdf_words(page, source_file);
        // A tie goes to the coordinates: 20 rows against 20 keep them, 19 against 20 give way to
        // the text.
        const bool coordinates_win =
            !coordinate_rows.isEmpty() && (text_rows.isEmpty() || coordinate_rows.size() >= text_rows.size());
        rows.append(coordinates_win ? coordinate_rows : text_rows);
    }
    return rows;
}

} // namespace roster
