// The reading of a page by the positions of its words: the header row, the column ranges, the
// rows of words below the header and the student in each row.
#include "roster/pdf_word_order.h"
#include "roster/student_pdf_parser.h"
#include "roster/turkish_pattern.h"

#include <limits>

namespace roster {

namespace {

// A word counts as part of the header when its top lies at most this far above or below the anchor
// word's top.
constexpr double kHeaderBand = 6.0;
constexpr double kFirstDataGap = 1.0;
// Measured from the first word of a row, not from the word before, so a row cannot creep down the
// page.
constexpr double kRowHeight = 5.0;
constexpr double kFirstColumnMargin = 10.0;

bool is_number_word(const QString& folded) {
    return folded == u"no" || folded == u"numara";
}

// Both parts must stand in one word; a number header split after "Öğrenci" is found through
// number_words_after instead.
bool names_school_number(const QString& folded) {
    return folded.contains(u"okul") && (folded.contains(u"no") || folded.contains(u"numara"));
}

// The words at positions i + 1 and i + 2 that fold to a number word.
QList<PdfWord> number_words_after(const QList<PdfWord>& words, qsizetype i) {
    QList<PdfWord> found;
    for (qsizetype j = i + 1; j <= i + 2 && j < words.size(); ++j)
        if (is_number_word(StudentPdfParser::_normalize_header_text(words[j].text)))
            found.append(words[j]);
    return found;
}

// The words must come sorted by position, so that the first match is the topmost one. "Öğrenci"
// alone does not anchor the header, since it can stand in a title; a number word has to follow
// within two positions.
std::optional<double> anchor_top(const QList<PdfWord>& sorted_words) {
    for (qsizetype i = 0; i < sorted_words.size(); ++i) {
        const QString n = StudentPdfParser::_normalize_header_text(sorted_words[i].text);
        if (names_school_number(n) || (n == u"ogrenci" && !number_words_after(sorted_words, i).isEmpty()))
            return sorted_words[i].top;
    }
    return std::nullopt;
}

// The first header word of a key fixes the column's start; a later word with the same key leaves
// it where it is.
void store_once(ColumnMap& columns, const QString& key, double x0) {
    for (const auto& [existing, start] : columns)
        if (existing == key)
            return;
    columns.append({key, x0});
}

bool has_column(const ColumnMap& columns, const QString& key) {
    for (const auto& column : columns)
        if (column.first == key)
            return true;
    return false;
}

ColumnMap by_start(ColumnMap columns) {
    std::stable_sort(columns.begin(), columns.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return columns;
}

// Needs words sorted by top. With tops 100, 104 and 106 the first two share a row, while the third
// opens a new one because 106 - 100 exceeds 5, although it is only 2 below its neighbour.
QList<QList<PdfWord>> row_groups(const QList<PdfWord>& sorted_data_words) {
    QList<QList<PdfWord>> groups;
    for (const PdfWord& word : sorted_data_words) {
        if (groups.isEmpty() || word.top - groups.last().first().top > kRowHeight)
            groups.append(QList<PdfWord>{});
        groups.last().append(word);
    }
    return groups;
}

// The last run of letters and digits of a school-number cell, so "No:1234" reads as "1234".
QString school_number_of(const QString& cell) {
    static const QRegularExpression runs =
        turkish_pattern(QStringLiteral(u"[A-Za-zÇĞİÖŞÜçğıöşü0-9]+"), false);
    QString last;
    for (const auto& match : runs.globalMatch(cell))
        last = match.captured();
    // A cell without letters or digits comes back unchanged, and the digit test in _parse_word_row
    // then drops its row.
    return last.isEmpty() ? cell : last;
}

} // namespace

// Returns the recognised header words, whose bottoms tell where the data begins, and the start of
// each column. Both are empty when no word anchors the header.
std::pair<QList<PdfWord>, ColumnMap>
StudentPdfParser::_detect_word_columns(const QList<PdfWord>& words) const {
    const QList<PdfWord> sorted_words = sorted_by_position(words);
    const auto header_top = anchor_top(sorted_words);
    if (!header_top)
        return {};
    QList<PdfWord> candidates;
    for (const PdfWord& word : sorted_words)
        if (std::abs(word.top - *header_top) <= kHeaderBand)
            candidates.append(word);

    QList<PdfWord> header_words;
    ColumnMap columns;
    for (qsizetype j = 0; j < candidates.size(); ++j) {
        const PdfWord& word = candidates[j];
        const QString n = _normalize_header_text(word.text);
        if (const QString key = _header_key(word.text); !key.isEmpty()) {
            store_once(columns, key, word.x0);
            header_words.append(word);
        } else if (names_school_number(n)) {
            store_once(columns, QStringLiteral("okul_no"), word.x0);
            header_words.append(word);
        } else if (n == u"ogrenci") {
            const QList<PdfWord> number_words = number_words_after(candidates, j);
            if (!number_words.isEmpty()) {
                store_once(columns, QStringLiteral("okul_no"), word.x0);
                header_words.append(word);
                // The number words join the header too, so one printed slightly lower than
                // "Öğrenci" pushes the data start down instead of being read as data.
                header_words.append(number_words);
            }
        }
    }
    return {header_words, columns};
}

QList<StudentPdfRow> StudentPdfParser::_parse_pdf_words(const PdfPage& page,
                                                        const QString& source_file) const {
    if (page.words.isEmpty())
        return {};
    const QString page_class = _extract_classroom_from_words(page.words);
    const auto [header_words, columns] = _detect_word_columns(page.words);
    // The class may come from a column or from the page as a whole, but one of them must exist.
    // Missing name columns are not tested here: they leave the name cells empty, and
    // _parse_word_row rejects each row.
    if (header_words.isEmpty() || !has_column(columns, QStringLiteral("okul_no")) ||
        (!has_column(columns, QStringLiteral("sinif")) && page_class.isEmpty()))
        return {};
    double header_bottom = -std::numeric_limits<double>::infinity();
    // A word without a bottom counts with its top. The lowest header word decides, so a header of
    // uneven height stays out of the data as a whole.
    for (const PdfWord& word : header_words)
        header_bottom = std::max(header_bottom, word.bottom.value_or(word.top));

    QList<PdfWord> data_words;
    for (const PdfWord& word : page.words)
        if (word.top > header_bottom + kFirstDataGap)
            data_words.append(word);
    QList<StudentPdfRow> rows;
    for (const auto& group : row_groups(sorted_by_position(data_words)))
        if (auto row = _parse_word_row(group, columns, source_file, page_class))
            rows.append(*row);
    return rows;
}

// Neighbouring columns meet halfway between their starts, and the last one is open to the right.
// Starts of 50, 120 and 200 give the ranges 40 to 85, 85 to 160 and 160 to infinity.
QList<ColumnRange> StudentPdfParser::_column_boundaries(const ColumnMap& columns) {
    const ColumnMap ordered = by_start(columns);
    QList<ColumnRange> ranges;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const double start = ordered[i].second;
        const double left = i == 0 ? start - kFirstColumnMargin : (ordered[i - 1].second + start) / 2;
        const double right = i + 1 == ordered.size() ? std::numeric_limits<double>::infinity()
                                                     : (start + ordered[i + 1].second) / 2;
        ranges.append({ordered[i].first, left, right});
    }
    return ranges;
}

// The left edge belongs to the range and the right edge does not, so a word exactly on a border
// falls into the right-hand column. Left of the first range the key is empty, and the caller skips
// the word.
QString StudentPdfParser::_column_for_x(double x0, const QList<ColumnRange>& boundaries) {
    for (const ColumnRange& range : boundaries)
        if (range.left <= x0 && x0 < range.right)
            return range.key;
    return {};
}

std::optional<StudentPdfRow> StudentPdfParser::_parse_word_row(const QList<PdfWord>& row_words,
                                                               const ColumnMap& columns,
                                                               const QString& source_file,
                                                               const QString& page_class) const {
    // The column ranges leave no gaps between them, so a gender word would otherwise end up in the
    // cell of a neighbouring column.
    static const QRegularExpression gender_word =
        turkish_pattern(QStringLiteral(u"\\A(?:Kız|Kiz|Erkek)\\z"), true);
    const QList<ColumnRange> boundaries = _column_boundaries(columns);
    QMap<QString, QStringList> buckets;
    QList<PdfWord> by_x = row_words;
    // The group arrives ordered by top, where a small height difference can put the second given
    // name before the first; x0 restores the reading order within each cell.
    std::stable_sort(by_x.begin(), by_x.end(),
                     [](const PdfWord& a, const PdfWord& b) { return a.x0 < b.x0; });
    for (const PdfWord& word : by_x) {
        if (gender_word.match(word.text).hasMatch())
            continue;
        if (const QString key = _column_for_x(word.x0, boundaries); !key.isEmpty())
            buckets[key].append(word.text);
    }
    const auto cell = [&](const char* key) {
        return buckets.value(QString::fromLatin1(key)).join(u' ').trimmed();
    };
    const QString school_number = school_number_of(cell("okul_no"));
    QString classroom = cell("sinif");
    // The row's own class goes before the class found for the page.
    if (classroom.isEmpty())
        classroom = page_class;
    const QString given_name = cell("ad");
    const QString surname = cell("soyad");
    const bool has_digit =
        std::any_of(school_number.begin(), school_number.end(), [](QChar c) { return c.isDigit(); });
    // Drops lines that are no student, such as a footer. An empty class does not drop the row;
    // _build_row then gives it the default unit.
    if (!has_digit || given_name.isEmpty() || surname.isEmpty())
        return std::nullopt;
    return _build_row(source_file, school_number, given_name, surname, classroom);
}

} // namespace roster
