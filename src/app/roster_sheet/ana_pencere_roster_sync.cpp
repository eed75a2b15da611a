// The spreadsheet roster sync as the librarian sees it: the status line, the question that shows
// what the roster would do before anything is written, a progress dialog while a confirmed roster
// is written, the summary and the refreshed views.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "services/roster_sheet_sync.h"

#include <QApplication>
#include <QProgressDialog>
#include <QStatusBar>

#include <memory>

namespace {

// A plan that would empty most of the register is asked with the warning icon.
bool confirmed(QWidget* parent, const services::RosterSheetPlan& plan, const QString& kaynak) {
    const QString title = QStringLiteral("Öğrenci Listesi Uygulansın mı?");
    const QString text = services::RosterSheetSync::confirmation_text(plan, kaynak);
    const auto buttons = QMessageBox::Yes | QMessageBox::No;
    const QMessageBox::StandardButton answer =
        plan.archives_most() ? prompter().warning_question(parent, title, text, buttons, QMessageBox::No)
                             : prompter().question(parent, title, text, buttons, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

} // namespace

void AnaPencere::_toplu_ogrenci_senkronizasyonu(const QList<services::RosterSyncRow>& ogrenciler,
                                                const QString& kaynak) {
    statusBar()->showMessage(kaynak + QStringLiteral(" Tarama Bitti"), 5000);
    if (ogrenciler.isEmpty()) {
        prompter().warning(this, QStringLiteral("Uyarı"),
                           QStringLiteral("Dosyadan okunabilen öğrenci bulunamadı."));
        return;
    }
    services::RosterSheetSync sync(db);
    const services::RosterSheetPlan plan = sync.plan(ogrenciler, pdf_secili_sinif);
    if (!confirmed(this, plan, kaynak)) {
        const QString untouched = QStringLiteral("Öğrenci listesi uygulanmadı; hiçbir kayıt değişmedi.");
        statusBar()->showMessage(untouched, 5000);
        _ekran_okuyucu_anonsu_yap(untouched);
        return;
    }

    // Closed whichever way the apply ends.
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
    const ServiceResult result = sync.apply(plan, kaynak, steps);
    progress.reset();
    if (!result.success) {
        prompter().warning(this, QStringLiteral("Senkronizasyon Uygulanamadı"), result.message);
        return;
    }
    prompter().information(this, QStringLiteral("Senkronizasyon Sonucu"), result.message);
    islem_ogrenci_listele();
    islem_dashboard_guncelle();
}
