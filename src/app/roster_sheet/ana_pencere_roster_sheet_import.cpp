// The student spreadsheet import: a workbook's first sheet read, its columns found, and its
// students handed to the roster sync over the whole school.
#include "app/shell/ana_pencere.h"
#include "app/shell/background_read.h"
#include "app/shell/prompter.h"
#include "core/app_error.h"
#include "platform/xlsx_reader.h"
#include "services/roster_sheet_sync_rows.h"

#include <QProgressDialog>

namespace {

// Read on a thread of its own, so that a large or hostile workbook never freezes the window;
// the window-modal dialog keeps the librarian from starting anything else (or closing the
// window) meanwhile.
services::RosterSheet read_roster_workbook(QWidget* window, const QString& path) {
    QProgressDialog reading(QStringLiteral("Excel dosyası okunuyor..."), QString(), 0, 0, window);
    reading.setWindowModality(Qt::WindowModal);
    reading.setMinimumDuration(0);
    reading.show();
    return read_while_responsive(
        [&path] { return services::read_roster_sheet(platform::xlsx::read_first_sheet(path)); });
}

} // namespace

void AnaPencere::islem_toplu_ogrenci_yukle() {
    const QString path = prompter().open_file_name(this, QStringLiteral("Aç"), QString(),
                                                   QStringLiteral("Excel (*.xlsx *.xls)"));
    if (path.isEmpty())
        return;
    try {
        const services::RosterSheet sheet = read_roster_workbook(this, path);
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
