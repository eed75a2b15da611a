// The class a page names in its title or a text line, written the way the register keeps it.
#include "core/text_rules.h"
#include "roster/pdf_word_order.h"
#include "roster/student_pdf_parser.h"
#include "roster/turkish_pattern.h"

namespace roster {

namespace {

// Words whose top is below this value form the title; one at exactly 90 is left out.
constexpr double kTitleBandBottom = 90.0;

// The word Sınıf also as Sinif, Snf and S.n.f, and one Turkish letter.
const QString kSinifWord = QStringLiteral(u"(?:Sınıf|Sinif|S\\.?n\\.?f)");
const QString kLetter = QStringLiteral(u"[A-Za-zÇĞİÖŞÜçğıöşü]");

// Reads "AMP - 9. Sınıf / A" as program AMP, class 9 and section A. Text after a dash, as in "9.
// Sınıf - Sayısal / B", is matched but not kept.
const QRegularExpression& program_pattern() {
    static const QRegularExpression pattern =
        turkish_pattern(u"(?:(?P<program>" + kLetter + u"+)\\s*-\\s*)?(?P<class_no>\\d{1,2})\\.?\\s*" +
                            kSinifWord + u"(?:\\s*[-–]\\s*[^/]{1,60})?\\s*/\\s*(?P<section>" + kLetter + u")",
                        true);
    return pattern;
}

// The form with the number after the word: "Sınıf / Şube: 5 / B" gives class 5 and section B.
const QRegularExpression& sinif_sube_pattern() {
    static const QRegularExpression pattern =
        turkish_pattern(kSinifWord +
                            u"\\s*(?:/\\s*Şube|/\\s*Sube|Şube|Sube)?\\s*:?\\s*(?P<class_no>\\d{1,2})\\s*/\\s*"
                            u"(?P<section>" +
                            kLetter + u")",
                        true);
    return pattern;
}

// Needs no Sınıf word, so the closing \b matters: it keeps "5/Ahmet" from being read as section A.
const QRegularExpression& number_branch_pattern() {
    static const QRegularExpression pattern =
        turkish_pattern(u"(?P<class_no>\\d{1,2})\\s*/\\s*(?P<section>" + kLetter + u")\\b", true);
    return pattern;
}

// Has no section group, so the formatter finds an empty section and writes the number alone.
const QRegularExpression& number_sinif_pattern() {
    static const QRegularExpression pattern =
        turkish_pattern(u"(?P<class_no>\\d{1,2})\\.?\\s*" + kSinifWord, true);
    return pattern;
}

std::optional<QRegularExpressionMatch> search(const QRegularExpression& pattern, const QString& text) {
    auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match;
}

} // namespace

// Both forms require the Sınıf word, which lets the text reading try them on every line. The
// looser number forms are tried on the title band only.
std::optional<QRegularExpressionMatch> StudentPdfParser::_match_classroom_text(const QString& text) {
    if (auto match = search(program_pattern(), text))
        return match;
    return search(sinif_sube_pattern(), text);
}

// Needs a classroom with a section: "7/B" gives grade 7, while a bare "7" has no slash and gets no
// suffix.
QString StudentPdfParser::_middle_school_program_suffix(const QString& classroom,
                                                        const QString& context_text) {
    static const QRegularExpression grade_pattern =
        turkish_pattern(QStringLiteral(u"^(?P<grade>\\d{1,2})\\s*/"), false);
    const auto match = grade_pattern.match(classroom);
    if (!match.hasMatch())
        return {};
    int grade = 0;
    for (const QChar c : match.captured(u"grade"))
        grade = grade * 10 + c.digitValue();
    if (grade < 5 || grade > 8)
        return {};
    // The page-text reading keeps only which of these words its lines held (pdf_text_rows.cpp).
    const QString folded = _normalize_header_text(context_text);
    // Tested before "ortaokul", because "imam hatip ortaokulu" holds all three words and would
    // otherwise come out as OO.
    if (folded.contains(u"imam") && folded.contains(u"hatip"))
        return QStringLiteral("İHO");
    if (folded.contains(u"ortaokul"))
        return QStringLiteral("OO");
    return {};
}

// A program named in the match wins over one derived from the context: "AMP - 9. Sınıf / a"
// becomes "9/A (AMP)". Without one, "7/B" in a context with "imam hatip" becomes "7/B (İHO)".
QString StudentPdfParser::_format_classroom_match(const QRegularExpressionMatch& class_match,
                                                  const QString& context_text) {
    const QString section = class_match.captured(u"section");
    QString classroom = class_match.captured(u"class_no");
    if (!section.isEmpty())
        classroom += u'/' + core::turkish_upper(section);
    const QString program = class_match.captured(u"program").trimmed();
    if (!program.isEmpty())
        return classroom + u" (" + core::turkish_upper(program) + u')';
    const QString suffix = _middle_school_program_suffix(classroom, context_text);
    if (!suffix.isEmpty())
        return classroom + u" (" + suffix + u')';
    return classroom;
}

// Sorts the band's words by position and joins them, since the patterns span several words. The
// looser patterns follow in order of detail: "7. Sınıf Listesi 7/B" gives 7/B, where the last
// pattern alone would give just 7. The result is empty when the band has no words or names no
// class.
QString StudentPdfParser::_extract_classroom_from_words(const QList<PdfWord>& words) const {
    QList<PdfWord> band;
    for (const PdfWord& word : words)
        if (word.top < kTitleBandBottom)
            band.append(word);
    if (band.isEmpty())
        return {};
    QStringList texts;
    for (const PdfWord& word : sorted_by_position(band))
        texts << word.text;
    const QString title = texts.join(u' ');
    auto match = _match_classroom_text(title);
    if (!match)
        match = search(number_branch_pattern(), title);
    if (!match)
        match = search(number_sinif_pattern(), title);
    return match ? _format_classroom_match(*match, title) : QString();
}

} // namespace roster
