#include "services/spreadsheet_headers.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <tuple>

namespace services::spreadsheet_headers {

using namespace Qt::StringLiterals;

namespace {

// How many rows at the top of a sheet may hold a title before the headers.
constexpr qsizetype header_search_rows = 10;

QString without_combining_marks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (char32_t code_point : text.toUcs4())
        if (QChar::combiningClass(code_point) == 0)
            out += QString::fromUcs4(&code_point, 1);
    return out;
}

// Of the Turkish letters only the dotless "ı" survives the decomposition (the others lose
// their marks to it, and the capitals are lowered by then).
char16_t fold_turkish(char16_t ch) {
    return ch == u'ı' ? u'i' : ch;
}

bool is_key_character(char16_t ch) {
    return (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9');
}

// A spreadsheet program's label for a column whose header cell was empty ("Unnamed: 3",
// "Unnamed: 3.1" when repeated) names nothing, although it holds the alias "name".
bool is_placeholder_label(const QString& header) {
    static const QRegularExpression placeholder(QStringLiteral("^unnamed( [0-9]+)+$"));
    return placeholder.match(header).hasMatch();
}

// How closely a header fits a field, in the order of preference.
enum class FitTier {
    equal,                // the header is an alias
    equal_without_spaces, // the same once spaces are ignored ("KitapAdı", "EserSahibi")
    at_word_start,        // an alias begins a word of the header ("Öğrenci Numarası")
    inside_word,          // an alias only inside a word ("adi" in "Soyadı")
};

struct Fit {
    FitTier tier;
    // The longest alias found, for the two containing tiers: "numara" says more than "no".
    qsizetype alias_length = 0;

    bool operator<(const Fit& other) const {
        return std::tuple(tier, -alias_length) < std::tuple(other.tier, -other.alias_length);
    }
};

// A normalised header with its spaces removed, and where in that text each word began.
struct CompactHeader {
    QString text;
    QList<bool> word_starts;
};

CompactHeader compact_header(const QString& header) {
    CompactHeader compact;
    bool at_start = true;
    for (QChar ch : header) {
        if (ch == u' ') {
            at_start = true;
            continue;
        }
        compact.text += ch;
        compact.word_starts << at_start;
        at_start = false;
    }
    return compact;
}

// Where a (space-free) alias stands in the header, the better place when it occurs twice.
std::optional<Fit> containing_fit(const CompactHeader& header, const QString& compact_alias) {
    std::optional<Fit> fit;
    for (qsizetype at = header.text.indexOf(compact_alias); at >= 0;
         at = header.text.indexOf(compact_alias, at + 1)) {
        if (header.word_starts[at])
            return Fit{FitTier::at_word_start, compact_alias.size()};
        fit = Fit{FitTier::inside_word, compact_alias.size()};
    }
    return fit;
}

std::optional<Fit> fit_of(const QString& header, const QStringList& aliases) {
    if (header.isEmpty() || is_placeholder_label(header))
        return std::nullopt;
    if (aliases.contains(header))
        return Fit{FitTier::equal};
    const CompactHeader compact = compact_header(header);
    std::optional<Fit> best;
    for (const QString& alias : aliases) {
        const QString compact_alias = QString(alias).remove(u' ');
        if (compact_alias.isEmpty())
            continue;
        if (compact.text == compact_alias)
            return Fit{FitTier::equal_without_spaces};
        const std::optional<Fit> fit = containing_fit(compact, compact_alias);
        if (fit && (!best || *fit < *best))
            best = fit;
    }
    return best;
}

struct Candidate {
    Fit fit;
    int column;
    bool taken;
    // Free columns first, then the better fit, then the leftmost.
    bool operator<(const Candidate& other) const {
        return std::tuple(taken, fit.tier, -fit.alias_length, column) <
               std::tuple(other.taken, other.fit.tier, -other.fit.alias_length, other.column);
    }
};

std::optional<int> best_column(const QStringList& headers, const QStringList& aliases,
                               const QList<int>& taken) {
    std::optional<Candidate> best;
    for (int column = 0; column < int(headers.size()); ++column) {
        const std::optional<Fit> fit = fit_of(headers[column], aliases);
        if (!fit)
            continue;
        const Candidate candidate{*fit, column, taken.contains(column)};
        if (!best || candidate < *best)
            best = candidate;
    }
    if (!best)
        return std::nullopt;
    return best->column;
}

// Whether the required fields all found columns, each a column of its own.
bool required_fields_apart(const QHash<QString, int>& columns, const QList<FieldAliases>& fields) {
    QList<int> used;
    for (const FieldAliases& field : fields) {
        if (!field.required)
            continue;
        const auto column = columns.constFind(field.field);
        if (column == columns.cend() || used.contains(*column))
            return false;
        used << *column;
    }
    return true;
}

} // namespace

QString normalize_header(const QString& header) {
    const QString lowered =
        without_combining_marks(header.normalized(QString::NormalizationForm_KD)).toLower();
    QString key;
    bool pending_space = false;
    for (QChar ch : lowered) {
        const char16_t folded = fold_turkish(ch.unicode());
        if (!is_key_character(folded)) {
            pending_space = !key.isEmpty();
            continue;
        }
        if (pending_space)
            key += u' ';
        pending_space = false;
        key += QChar(folded);
    }
    return key;
}

QStringList normalize_headers(const QStringList& headers) {
    QStringList keys;
    keys.reserve(headers.size());
    for (const QString& header : headers)
        keys.append(normalize_header(header));
    return keys;
}

QHash<QString, int> match_columns(const QStringList& normalized_headers, const QList<FieldAliases>& fields) {
    QHash<QString, int> columns;
    QList<int> taken;
    for (const FieldAliases& field : fields) {
        const std::optional<int> column = best_column(normalized_headers, field.aliases, taken);
        if (!column)
            continue;
        columns.insert(field.field, *column);
        taken.append(*column);
    }
    return columns;
}

QString first_missing_field(const QHash<QString, int>& columns, const QList<FieldAliases>& fields) {
    for (const FieldAliases& field : fields)
        if (field.required && !columns.contains(field.field))
            return field.field;
    return {};
}

qsizetype find_header_row(const QList<QStringList>& rows, const QList<FieldAliases>& fields) {
    const qsizetype searched = std::min(rows.size(), header_search_rows);
    std::optional<qsizetype> first_complete;
    for (qsizetype row = 0; row < searched; ++row) {
        const QHash<QString, int> columns = match_columns(normalize_headers(rows[row]), fields);
        if (required_fields_apart(columns, fields))
            return row;
        if (!first_complete && first_missing_field(columns, fields).isEmpty())
            first_complete = row;
    }
    return first_complete.value_or(0);
}

const QList<FieldAliases>& book_aliases() {
    static const QList<FieldAliases> table{
        {QStringLiteral("kitap_adi"),
         {u"kitap adi"_s, u"kitap ismi"_s, u"kitabin adi"_s, u"kitabin ismi"_s, u"eser adi"_s, u"baslik"_s,
          u"title"_s, u"kitap"_s}},
        {QStringLiteral("yazar"), {u"yazar"_s, u"yazari"_s, u"yazar adi"_s, u"author"_s, u"eser sahibi"_s}},
        {QStringLiteral("isbn"), {u"isbn"_s, u"isbn no"_s, u"isbn numarasi"_s}, false},
        {QStringLiteral("barkod"), {u"barkod"_s, u"barcode"_s, u"ean"_s, u"ean13"_s, u"ean 13"_s}, false},
    };
    return table;
}

const QList<FieldAliases>& student_aliases() {
    static const QList<FieldAliases> table{
        {QStringLiteral("okul_no"),
         {u"no"_s, u"numara"_s, u"okul no"_s, u"okul numarasi"_s, u"ogrenci no"_s, u"ogr no"_s,
          u"school no"_s, u"id"_s}},
        {QStringLiteral("ad"),
         {u"ad"_s, u"isim"_s, u"adi"_s, u"ogrenci adi"_s, u"ogr ad"_s, u"name"_s, u"first name"_s}},
        {QStringLiteral("soyad"),
         {u"soyad"_s, u"soyadi"_s, u"ogrenci soyadi"_s, u"surname"_s, u"last name"_s}},
        {QStringLiteral("sinif"),
         {u"sinif"_s, u"sınıf"_s, u"sube"_s, u"şube"_s, u"sinifi"_s, u"subesi"_s, u"class"_s}},
    };
    return table;
}

} // namespace services::spreadsheet_headers
