// The spreadsheet roster sync as the librarian sees it: the status line, a progress dialog that
// keeps the window painted while the rows are applied, the summary and the refreshed views.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "services/roster_sheet_sync.h"

#include <QApplication>
#include <QProgressDialog>
#include <QStatusBar>

#include <memory>

void AnaPencere::_toplu_ogrenci_senkronizasyonu(const QList<services::RosterSyncRow>& ogrenciler,
                                                const QString& kaynak) {
    statusBar()->showMessage(kaynak + QStringLiteral(" Tarama Bitti"), 5000);

    // Closed whichever way the run ends.
    std::unique_ptr<QProgressDialog> progress;
    services::RosterSyncProgress steps;
    steps.begin = [&](qsizetype maximum) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Öğrenciler Kaydediliyor..."), QString(),
                                                     0, int(maximum), this);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
        progress->show();
    };
    steps.row = [&](qsizetype row) {
        progress->setValue(int(row));
        QApplication::processEvents();
    };
    steps.archiving = [&] {
        progress->setLabelText(QStringLiteral("Mezunlar arşivleniyor..."));
    };

    const ServiceResult result =
        services::RosterSheetSync(db).run(ogrenciler, kaynak, pdf_secili_sinif, steps);
    progress.reset();
    if (!result.success) {
        prompter().warning(this, QStringLiteral("Uyarı"), result.message);
        return;
    }
    prompter().information(this, QStringLiteral("Senkronizasyon Sonucu"), result.message);
    islem_ogrenci_listele();
    islem_dashboard_guncelle();
}
