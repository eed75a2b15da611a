/*
 * Asks for the administrator password and decides whether the dialog is accepted. The constructor
 * puts the field and two buttons into the shared frame; İptal rejects at once, while Giriş Yap
 * runs kontrol_et. That slot reads the stored digest afresh on each press and either accepts,
 * rejects or leaves the dialog open. The database is held by reference, so it must outlive the
 * dialog.
 */
#include "app/admin/admin_login_dialog.h"

#include "app/admin/password_dialog_frame.h"
#include "app/shell/prompter.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "pages/button_style.h"
#include "services/admin_password.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AdminLoginDialog::AdminLoginDialog(DatabaseManager& db_manager, QWidget* parent)
    : QDialog(parent), db(db_manager), txt_sifre(masked_field(QStringLiteral("Yönetici Şifresi"))) {
    QVBoxLayout* layout = build_password_dialog_frame(*this, QStringLiteral("Yönetici Girişi"), 400, 250);
    layout->addWidget(
        centred_label(QStringLiteral("🔒"), QStringLiteral("font-size: 48px; margin-bottom: 10px;")));
    layout->addWidget(centred_label(QStringLiteral("Yönetici konsoluna erişmek için şifre giriniz."),
                                    QStringLiteral("color: #666; font-size: 12px;")));
    // The field was created without a parent; adding it to the dialog's installed layout makes the
    // dialog its owner.
    layout->addWidget(txt_sifre);

    auto* buttons = new QHBoxLayout;
    auto* iptal = new QPushButton(QStringLiteral("İptal"));
    iptal->setStyleSheet(coloured_button_style(QStringLiteral("background-color: #e74c3c; color: white;")));
    iptal->setCursor(Qt::PointingHandCursor);
    connect(iptal, &QPushButton::clicked, this, &QDialog::reject);
    auto* giris = new QPushButton(QStringLiteral("Giriş Yap"));
    giris->setStyleSheet(coloured_button_style(QStringLiteral("background-color: #2ecc71; color: white;")));
    giris->setCursor(Qt::PointingHandCursor);
    connect(giris, &QPushButton::clicked, this, &AdminLoginDialog::kontrol_et);
    // Enter in the password field logs in; without this the first button, İptal, would take it.
    giris->setDefault(true);
    buttons->addWidget(iptal);
    buttons->addWidget(giris);
    // Joining this row to the dialog's layout also gives both buttons the dialog as parent.
    layout->addLayout(buttons);
    fit_password_dialog(*this);
}

void AdminLoginDialog::kontrol_et() {
    const QVariant kayitli = db.get_ayar(admin_password::setting_key);
    // Without a stored digest no entry could ever match, so the dialog closes as rejected instead
    // of inviting another try. An empty value counts as missing.
    if (core::is_none(kayitli) || kayitli.toString().isEmpty()) {
        prompter().critical(this, QStringLiteral("Hata"),
                            QStringLiteral("Yönetici şifresi bulunamadı. Lütfen programı yeniden başlatın."));
        reject();
        return;
    }
    if (admin_password::typed_password_matches(txt_sifre->text(), kayitli.toString())) {
        accept();
        return;
    }
    prompter().warning(this, QStringLiteral("Hatalı Şifre"), QStringLiteral("Girdiğiniz şifre yanlış."));
    // A wrong entry keeps the dialog open, with the field emptied and focused for retyping.
    txt_sifre->clear();
    txt_sifre->setFocus();
}
