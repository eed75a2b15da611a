#include "services/roster_sheet_sync_rows.h"

#include "services/spreadsheet_headers.h"

#include <algorithm>

namespace services {

namespace {

bool has_any_value(const QList<bool>& present) {
    return std::any_of(present.cbegin(), present.cend(), [](bool cell) { return cell; });
}

} // namespace

RosterSheet read_roster_sheet(const platform::xlsx::SheetTable& sheet) {
    namespace headers = spreadsheet_headers;
    const QList<headers::FieldAliases>& fields = headers::student_aliases();
    // A title row or two above the labels ("2026-2027 Öğrenci Listesi") is skipped, as in the
    // book import; without a row naming every column the first row is the labels.
    const qsizetype label_row = headers::find_header_row(sheet.rows, fields);
    const QStringList labels = sheet.rows.value(label_row);
    const QHash<QString, int> columns = headers::match_columns(headers::normalize_headers(labels), fields);
    const QString missing = headers::first_missing_field(columns, fields);
    if (!missing.isEmpty())
        return {{}, QStringLiteral("'") + missing + QStringLiteral("' sütunu bulunamadı.")};

    const auto cell = [&](const QStringList& row, const char* field) {
        return row.value(columns.value(QString::fromLatin1(field)));
    };
    RosterSheet result;
    for (qsizetype r = label_row + 1; r < sheet.rows.size(); ++r) {
        if (!has_any_value(sheet.present.value(r)))
            continue;
        const QStringList& row = sheet.rows.at(r);
        result.students.append(
            {cell(row, "okul_no"), cell(row, "ad"), cell(row, "soyad"), cell(row, "sinif"), {}});
    }
    return result;
}

} // namespace services
