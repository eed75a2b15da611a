// Duty mode ("NOBETCI") and administrator mode ("ADMIN"): which menu rows are shown and which
// record buttons may be used. The role lives only in the window; every start is in duty mode.
#include "app/admin/admin_login_dialog.h"
#include "app/shell/ana_pencere.h"
#include "app/shell/menu_rows.h"
#include "app/shell/prompter.h"
#include "pages/bulk_ops_tab.h"

namespace {

const QString duty_button_style = QStringLiteral(
    "QPushButton { background-color: transparent; color: #bdc3c7; border: 1px solid #7f8c8d; "
    "border-radius: 5px; padding: 8px; margin: 10px 20px; text-align: center; font-size: 12px; }\n"
    "QPushButton:hover { background-color: #34495e; color: white; border: 1px solid white; }");

const QString admin_button_style = QStringLiteral(
    "QPushButton { background-color: transparent; color: #2ecc71; border: 1px solid #2ecc71; "
    "border-radius: 5px; padding: 8px; margin: 10px 20px; text-align: center; font-size: 12px; "
    "font-weight: bold; }\n"
    "QPushButton:hover { background-color: #2ecc71; color: white; }");

// A button no page has published is skipped.
void set_enabled(QPushButton* button, bool enabled) {
    if (button)
        button->setEnabled(enabled);
}

} // namespace

void AnaPencere::ui_kisitlamalarini_uygula() {
    const bool admin = yetki_seviyesi == role::ADMIN;
    const QList<MenuRow>& rows = menu_rows();
    for (int row = 0; row < rows.size(); ++row)
        if (QListWidgetItem* item = menu_list->item(row); item && rows[row].admin_only)
            item->setHidden(!admin);
    const bool kitap_yuklu = secili_kitap_id.has_value();
    set_enabled(kitap_sil_buton, admin && kitap_yuklu);
    set_enabled(kitap_kayip_buton, admin && kitap_yuklu);
    set_enabled(kitap_kaydet_buton, admin);
    set_enabled(ogr_kaydet_buton, admin);
    // The bulk-operations page is the administrator's: leaving administrator mode keeps it on
    // screen with its row hidden, so its imports, graduations and maintenance are disabled too.
    if (page_toplu)
        page_toplu->setEnabled(admin);
}

void AnaPencere::toggle_admin_mode() {
    if (yetki_seviyesi == role::NOBETCI) {
        AdminLoginDialog dialog(db, this);
        if (prompter().exec(dialog) != QDialog::Accepted)
            return;
        yetki_seviyesi = role::ADMIN;
        ui_kisitlamalarini_uygula();
        update_role_button();
        prompter().information(this, QStringLiteral("Giriş Başarılı"),
                               QStringLiteral("Yönetici modu aktif edildi.\nTüm kısıtlamalar kaldırıldı."));
        return;
    }
    const auto answer = prompter().question(this, QStringLiteral("Çıkış"),
                                            QStringLiteral("Yönetici modundan çıkmak istiyor musunuz?"),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    yetki_seviyesi = role::NOBETCI;
    ui_kisitlamalarini_uygula();
    update_role_button();
}

void AnaPencere::update_role_button() {
    const bool admin = yetki_seviyesi != role::NOBETCI;
    btn_admin_login->setText(admin ? QStringLiteral("🔓 Yönetici Çıkışı")
                                   : QStringLiteral("🔒 Yönetici Girişi"));
    btn_admin_login->setStyleSheet(admin ? admin_button_style : duty_button_style);
}
