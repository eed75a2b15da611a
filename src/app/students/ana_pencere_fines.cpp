// From the desk to the discipline dialogs: whether a student's debts call for the dialog, and
// the debt and discipline-record buttons of the student card. The dialogs themselves come with
// the fines and discipline screens; these entry points stop where a dialog would open.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/output.h"
#include "services/fine_gate.h"

namespace {

const QString system_error_title = QStringLiteral("Sistem Hatası");

} // namespace

bool AnaPencere::_goster_ceza_dialog(qint64 ogrenci_id, bool manuel_tetikleme) {
    try {
        const ServiceResult gate = FineGate(db).check(ogrenci_id, manuel_tetikleme);
        if (!manuel_tetikleme)
            return gate.success;
        if (!gate.success) {
            prompter().information(this, QStringLiteral("Bilgi"), gate.message);
            return false;
        }
        if (gate.code == result_code::CONFIRM_REQUIRED)
            return prompter().question(this, QStringLiteral("Dikkat: Gecikmiş Kitap!"), gate.message,
                                       QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::NoButton) == QMessageBox::Yes;
        return true;
    } catch (const std::exception& e) {
        const QString text = core::error_text(e);
        core::print_line(QStringLiteral("Disiplin dialog başlatma hatası: ") + text);
        if (manuel_tetikleme)
            prompter().critical(this, system_error_title,
                                QStringLiteral("Disiplin diyaloğu başlatılamadı:\n") + text);
        return false;
    }
}

void AnaPencere::islem_ogrenci_affet() {
    try {
        if (secili_ogrenci_id)
            _goster_ceza_dialog(*secili_ogrenci_id, true);
        else
            prompter().warning(this, QStringLiteral("Uyarı"),
                               QStringLiteral("Lütfen önce bir öğrenci seçin."));
    } catch (const std::exception& e) {
        const QString text = core::error_text(e);
        core::print_line(QStringLiteral("Öğrenci Affet Buton Hatası: ") + text);
        prompter().critical(this, system_error_title, QStringLiteral("Buton tepki verirken çöktü:\n") + text);
    }
}

void AnaPencere::islem_disiplin_gecmisi_goster() {
    // With a student loaded, his discipline record opens here once the record dialog exists.
    if (!secili_ogrenci_id)
        prompter().warning(this, QStringLiteral("Uyarı"), QStringLiteral("Lütfen önce bir öğrenci seçin."));
}
