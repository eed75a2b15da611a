// The student spreadsheet import: a workbook's first sheet read, its columns found, and its
// students handed to the roster sync over the whole school.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/app_error.h"
#include "platform/xlsx_reader.h"
#include "services/roster_sheet_sync_rows.h"

void AnaPencere::islem_toplu_ogrenci_yukle() {
    const QString path = prompter().open_file_name(this, QStringLiteral("Aç"), QString(),
                                                   QStringLiteral("Excel (*.xlsx *.xls)"));
    if (path.isEmpty())
        return;
    try {
        const services::RosterSheet sheet =
            services::read_roster_sheet(platform::xlsx::read_first_sheet(path));
        if (!sheet.missing_column_message.isEmpty()) {
            prompter().warning(this, QStringLiteral("Hata"), sheet.missing_column_message);
            return;
        }
        // A class a class-list import chose before does not narrow a spreadsheet's roster.
        pdf_secili_sinif.reset();
        _toplu_ogrenci_senkronizasyonu(sheet.students, QStringLiteral("Excel"));
    } catch (const std::exception& e) {
        prompter().critical(this, QStringLiteral("Hata"), core::error_text(e));
    }
}
