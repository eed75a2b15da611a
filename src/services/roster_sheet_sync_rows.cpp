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
    const QStringList labels = sheet.rows.isEmpty() ? QStringList() : sheet.rows.first();
    const QHash<QString, int> columns = headers::match_columns(headers::normalize_headers(labels), fields);
    const QString missing = headers::first_missing_field(columns, fields);
    if (!missing.isEmpty())
        return {{}, QStringLiteral("'") + missing + QStringLiteral("' sütunu bulunamadı.")};

    const auto cell = [&](const QStringList& row, const char* field) {
        return row.value(columns.value(QString::fromLatin1(field)));
    };
    RosterSheet result;
    for (qsizetype r = 1; r < sheet.rows.size(); ++r) {
        if (!has_any_value(sheet.present.value(r)))
            continue;
        const QStringList& row = sheet.rows.at(r);
        result.students.append(
            {cell(row, "okul_no"), cell(row, "ad"), cell(row, "soyad"), cell(row, "sinif"), {}});
    }
    return result;
}

} // namespace services
