// The reading of a page by its text lines: class titles switch the class, and a line with a
// gender word names one student.
#include "roster/student_pdf_parser.h"
#include "roster/turkish_pattern.h"

namespace roster {

namespace {

// Lines cut at every line break a text may hold, trimmed, empty ones left out.
QStringList text_lines(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral(u"\r\n|[\n\r\v\f\x1c\x1d\x1e\u0085\u2028\u2029]"));
    QStringList lines;
    for (const QString& line : text.split(breaks))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines << trimmed;
    return lines;
}

} // namespace

QList<StudentPdfRow> StudentPdfParser::_parse_pdf_text(const QString& text,
                                                       const QString& source_file) const {
    static const QRegularExpression gender_word =
        turkish_pattern(QStringLiteral(u"\\b(Kız|Kiz|Erkek)\\b"), true);
    static const QRegularExpression student_line = turkish_pattern(
        QStringLiteral(u"^(?:\\d+\\s+)?(?P<okul_no>[A-Za-zÇĞİÖŞÜçğıöşü0-9]*\\d"
                       u"[A-Za-zÇĞİÖŞÜçğıöşü0-9]*)\\s+(?P<full_name>.+?)\\s+(?:Kız|Kiz|Erkek)\\b"),
        true);
    QList<StudentPdfRow> rows;
    QString current_class;
    QStringList context;
    for (const QString& line : text_lines(text)) {
        if (const auto title = _match_classroom_text(line)) {
            current_class = _format_classroom_match(*title, (context + QStringList{line}).join(u' '));
            context << line;
            continue;
        }
        if (!gender_word.match(line).hasMatch()) {
            context << line;
            continue;
        }
        const auto match = student_line.match(line);
        if (!match.hasMatch())
            continue;
        const QStringList parts = match.captured(u"full_name")
                                      .trimmed()
                                      .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QString given_name = parts.value(0);
        QString surname;
        if (parts.size() >= 2) {
            given_name = parts.first(parts.size() - 1).join(u' ');
            surname = parts.last();
        }
        rows.append(_build_row(source_file, match.captured(u"okul_no"), given_name, surname, current_class));
    }
    return rows;
}

} // namespace roster
