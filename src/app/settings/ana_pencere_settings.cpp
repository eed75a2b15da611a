// Opening the settings dialog from the settings page, and applying a save to the window.
#include "app/settings/ayar_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/output.h"

void AnaPencere::ac_ayarlar() {
    // The settings page is only shown to the administrator; the handler keeps to the same rule.
    if (yetki_seviyesi != role::ADMIN)
        return;
    AyarDialog dialog(db, this);
    connect(&dialog, &AyarDialog::guncelleme_denetimi_istendi, this,
            [this] { otomatik_guncelleme_denetle(true); });
    if (prompter().exec(dialog) != QDialog::Accepted)
        return;
    try {
        _load_app_settings_from_config();
        _varsayilan_son_teslim_tarihini_guncelle();
        refresh_after_due_dates_change();
        const qsizetype moved = dialog.rescheduled_loan_count.value_or(0);
        const QString message =
            moved != 0 ? QStringLiteral("Ayarlar kaydedildi. ") + QString::number(moved) +
                             QStringLiteral(" aktif ödüncün son teslim tarihi bir sonraki açık güne taşındı.")
                       : QStringLiteral("Ayarlar kaydedildi. Aktif ödünçlerde tarih değişikliği gerekmedi.");
        prompter().information(this, QStringLiteral("Ayarlar"), message);
        _ekran_okuyucu_anonsu_yap(message);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
}
