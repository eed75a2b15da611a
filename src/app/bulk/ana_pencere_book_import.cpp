// The bulk-operations page's book spreadsheet import: one copy on the shelf per data row.
#include "app/shell/ana_pencere.h"
#include "app/shell/background_read.h"
#include "app/shell/prompter.h"
#include "core/app_error.h"
#include "platform/xlsx_reader.h"
#include "services/bulk_book_import.h"

#include <QProgressDialog>

namespace {

// Rows per durable commit: a whole catalogue pays for a few dozen disk syncs, and the progress
// dialog takes the librarian's clicks between groups, every few hundredths of a second.
constexpr qsizetype rows_per_commit = 250;

QString import_error(const QString& cause) {
    return QStringLiteral("Excel işleme hatası: ") + cause;
}

} // namespace

void AnaPencere::islem_toplu_kitap_yukle() {
    const QString path = prompter().open_file_name(this, QStringLiteral("Aç"), QString(),
                                                   QStringLiteral("Excel (*.xlsx *.xls)"));
    if (path.isEmpty())
        return;
    try {
        // Shown while the workbook is read too, so the window is never left without an answer.
        QProgressDialog progress(QStringLiteral("Kitaplar Ekleniyor..."), QStringLiteral("İptal"), 0, 0,
                                 this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setAutoReset(false);
        progress.setMinimumDuration(0);
        progress.show();
        const services::bulk_book_import::SheetBooks sheet = read_while_responsive([&path] {
            return services::bulk_book_import::books_from_sheet(platform::xlsx::read_first_sheet(path));
        });
        if (!sheet.missing_field.isEmpty()) {
            progress.close();
            prompter().warning(this, QStringLiteral("Sütun Hatası"),
                               QStringLiteral("Excel dosyasında '") + sheet.missing_field +
                                   QStringLiteral("' bilgisini içeren bir sütun bulunamadı.\nLütfen sütun "
                                                  "adlarını kontrol edin (örn: Kitap Adı, ISBN, Yazar)."));
            return;
        }
        BookSheetImport import(db, demirbas_on_eki, sheet.books);
        if (const ServiceResult started = import.start(); !started.success) {
            progress.close();
            prompter().critical(this, QStringLiteral("Hata"), import_error(started.message));
            return;
        }
        _run_book_import(import, progress);
        progress.close();
        prompter().information(this, QStringLiteral("Tamam"), import.summary());
        islem_dashboard_guncelle();
        islem_kitap_listele();
    } catch (const std::exception& e) {
        prompter().critical(this, QStringLiteral("Hata"), import_error(core::error_text(e)));
    }
}

// Adds the rows group by group, until the last row or the librarian's cancel; a failing group
// ends the import by its exception.
void AnaPencere::_run_book_import(BookSheetImport& import, QProgressDialog& progress) {
    progress.setRange(0, int(import.total()));
    while (!import.finished()) {
        // Setting the value lets the toolkit take pending events, a press of "İptal" among them.
        progress.setValue(int(import.handled()));
        if (progress.wasCanceled())
            break;
        import.add_next(rows_per_commit);
    }
}
