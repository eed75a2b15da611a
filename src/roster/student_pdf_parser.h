#pragma once

#include "platform/pdf_words.h"
#include "roster/student_pdf_row.h"

#include <QList>
#include <QMap>
#include <QRegularExpressionMatch>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

namespace roster {

using platform::PdfPage;
using platform::PdfWord;

// Column key to the x0 of its first header word; the insertion order breaks ties between equal
// starts, so it is a list of pairs rather than a sorted map.
using ColumnMap = QList<std::pair<QString, double>>;

struct ColumnRange {
    QString key;
    double left = 0;
    double right = 0;
};

struct ParsedFiles {
    QList<StudentPdfRow> rows;
    QList<PdfFileError> errors;
};

// Reads the class lists the national school information system exports as PDF files into
// student rows. Each page is read twice, by the positions of its words under the header row and
// by its plain text lines, and the reading with more rows wins. Keeps no state: one instance
// serves any number of calls on any thread.
class StudentPdfParser {
public:
    static inline const QString DEFAULT_UNIT = QStringLiteral("Genel");
    static inline const QString MIDDLE_SCHOOL_UNIT = QStringLiteral("Ortaokul");
    static inline const QString HIGH_SCHOOL_UNIT = QStringLiteral("Lise");

    ParsedFiles parse_files(const QStringList& paths) const;
    QList<StudentPdfRow> parse_file(const QString& path) const;
    // The rows of the pages of one file, each page decided between its two readings by itself.
    QList<StudentPdfRow> parse_pages(const QList<PdfPage>& pages, const QString& source_file) const;

    static QString normalize_school_no(const QVariant& value);
    static QString normalize_name(const QVariant& value);
    static QString normalize_classroom(const QVariant& value);
    static QString infer_unit_from_classroom(const QVariant& classroom);

    QList<StudentPdfRow> _parse_pdf_words(const PdfPage& page, const QString& source_file) const;
    std::pair<QList<PdfWord>, ColumnMap> _detect_word_columns(const QList<PdfWord>& words) const;

    static std::optional<QRegularExpressionMatch> _match_classroom_text(const QString& text);
    static QString _middle_school_program_suffix(const QString& classroom, const QString& context_text);
    static QString _format_classroom_match(const QRegularExpressionMatch& class_match,
                                           const QString& context_text = {});
    QString _extract_classroom_from_words(const QList<PdfWord>& words) const;

    static QString _normalize_header_text(const QString& text);
    static QString _header_key(const QString& text);

    static QList<ColumnRange> _column_boundaries(const ColumnMap& columns);
    static QString _column_for_x(double x0, const QList<ColumnRange>& boundaries);
    std::optional<StudentPdfRow> _parse_word_row(const QList<PdfWord>& row_words, const ColumnMap& columns,
                                                 const QString& source_file,
                                                 const QString& page_class = {}) const;
    QList<StudentPdfRow> _parse_pdf_text(const QString& text, const QString& source_file) const;
    StudentPdfRow _build_row(const QString& source_file, const QVariant& okul_no, const QVariant& ad,
                             const QVariant& soyad, const QVariant& sinif) const;
};

// The record of a file that gave no row.
PdfFileError unreadable_file_error(const QString& source_file);

} // namespace roster
