#include "services/spreadsheet_headers.h"

#include <algorithm>
#include <optional>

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

QString without_spaces(QString text) {
    return text.remove(u' ');
}

// Lower tiers fit better: 0 an equal header, 1 equal with spaces ignored, 2 an alias inside.
std::optional<int> fit_tier(const QString& header, const QStringList& aliases) {
    if (header.isEmpty())
        return std::nullopt;
    if (aliases.contains(header))
        return 0;
    const QString compact = without_spaces(header);
    std::optional<int> tier;
    for (const QString& alias : aliases) {
        const QString compact_alias = without_spaces(alias);
        if (compact_alias.isEmpty())
            continue;
        if (compact == compact_alias)
            return 1;
        if (compact.contains(compact_alias))
            tier = 2;
    }
    return tier;
}

struct Candidate {
    int tier;
    int column;
    bool taken;
    // Free columns first, then the better fit, then the leftmost.
    bool operator<(const Candidate& other) const {
        return std::tie(taken, tier, column) < std::tie(other.taken, other.tier, other.column);
    }
};

std::optional<int> best_column(const QStringList& headers, const QStringList& aliases,
                               const QList<int>& taken) {
    std::optional<Candidate> best;
    for (int column = 0; column < int(headers.size()); ++column) {
        const std::optional<int> tier = fit_tier(headers[column], aliases);
        if (!tier)
            continue;
        const Candidate candidate{*tier, column, taken.contains(column)};
        if (!best || candidate < *best)
            best = candidate;
    }
    if (!best)
        return std::nullopt;
    return best->column;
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
    for (qsizetype row = 0; row < searched; ++row) {
        const QHash<QString, int> columns = match_columns(normalize_headers(rows[row]), fields);
        if (first_missing_field(columns, fields).isEmpty())
            return row;
    }
    return 0;
}

const QList<FieldAliases>& book_aliases() {
    static const QList<FieldAliases> table{
        {QStringLiteral("kitap_adi"),
         {u"kitap adi"_s, u"kitap ismi"_s, u"eser adi"_s, u"baslik"_s, u"title"_s, u"kitap"_s}},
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
