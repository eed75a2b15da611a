// The reading of a page by its text lines: class titles switch the class, and a line with a
// gender word names one student.
#include "roster/student_pdf_parser.h"
#include "roster/turkish_pattern.h"

#include <array>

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

// What the lines read so far say of a middle school's program: which of the words that
// `_middle_school_program_suffix` looks for they hold. A word holds no blank, so the lines joined
// by blanks hold it exactly when one line does; keeping these marks instead of every line keeps
// the reading linear in the lines of a page, where a page of thousands of class titles would
// otherwise fold the whole growing text again for each title.
class ProgramWords {
public:
    void add(const QString& line) {
        const QString folded = StudentPdfParser::_normalize_header_text(line);
        for (auto& [word, seen] : marks_)
            seen = seen || folded.contains(word);
    }

    // A text that holds the same program words as the lines read so far.
    QString text() const {
        QStringList seen_words;
        for (const auto& [word, seen] : marks_)
            if (seen)
                seen_words << word;
        return seen_words.join(u' ');
    }

private:
    std::array<std::pair<QString, bool>, 3> marks_{{{QStringLiteral("imam"), false},
                                                    {QStringLiteral("hatip"), false},
                                                    {QStringLiteral("ortaokul"), false}}};
};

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
    ProgramWords context;
    for (const QString& line : text_lines(text)) {
        if (const auto title = _match_classroom_text(line)) {
            context.add(line);
            current_class = _format_classroom_match(*title, context.text());
            continue;
        }
        if (!gender_word.match(line).hasMatch()) {
            context.add(line);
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
