// From the desk to the discipline dialogs: whether a student's debts call for the dialog, and
// the debt and discipline-record buttons of the student card. The dialogs themselves come with
// the fines and discipline screens; these entry points stop where a dialog would open.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/clock.h"
#include "core/output.h"
#include "db/database_manager.h"
#include "rules/fine_settings.h"
#include "services/student_card.h"

namespace {

const QString system_error_title = QStringLiteral("Sistem Hatası");

} // namespace

bool AnaPencere::_goster_ceza_dialog(qint64 ogrenci_id, bool manuel_tetikleme) {
    try {
        if (!services::fine_settings::switched_on(db)) {
            if (manuel_tetikleme)
                prompter().information(
                    this, QStringLiteral("Bilgi"),
                    QStringLiteral("Disiplin ve Ceza sistemi şu anda ayarlardan kapalıdır."));
            return false;
        }
        const auto fine_record = db.get_ogrenci_ceza_bilgisi(ogrenci_id);
        if (!fine_record) {
            if (manuel_tetikleme)
                prompter().information(this, QStringLiteral("Bilgi"),
                                       QStringLiteral("Öğrenci aktif değil veya sistemde bulunamadı."));
            return false;
        }
        const DatabaseManager::LiveFine live = db.get_canli_ceza_durumu(ogrenci_id);
        if (!manuel_tetikleme)
            return student_card::has_something_to_settle(*fine_record, live, core::clock().today());
        if (live.money > 0 || live.ban_days > 0) {
            const auto answer = prompter().question(
                this, QStringLiteral("Dikkat: Gecikmiş Kitap!"),
                QStringLiteral("Öğrencinin henüz iade etmediği gecikmiş kitabı var.\n"
                               "Disiplin işlemlerini iade almadan önce mi yapmak istiyorsunuz?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
            if (answer != QMessageBox::Yes)
                return false;
        }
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
