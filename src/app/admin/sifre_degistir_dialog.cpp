/*
 * Replaces the administrator password after checking the current one. The constructor stacks three
 * masked fields under plain labels, so they need no placeholders, and adds the two buttons. İptal
 * leaves without writing; Değiştir runs degistir, which trims the entries, compares the old one's
 * digest with the stored one, checks the new pair, saves and accepts. A refused check keeps the
 * dialog open with the entries in place and writes nothing.
 */
#include "app/admin/sifre_degistir_dialog.h"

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

SifreDegistirDialog::SifreDegistirDialog(DatabaseManager& db_manager, QWidget* parent)
    : QDialog(parent), db(db_manager), txt_eski(masked_field()), txt_yeni(masked_field()),
      txt_tekrar(masked_field()) {
    QVBoxLayout* layout =
        build_password_dialog_frame(*this, QStringLiteral("Yönetici Şifresi Değiştir"), 400, 350);
    layout->addWidget(new QLabel(QStringLiteral("Mevcut Şifre:")));
    layout->addWidget(txt_eski);
    layout->addWidget(new QLabel(QStringLiteral("Yeni Şifre:")));
    layout->addWidget(txt_yeni);
    layout->addWidget(new QLabel(QStringLiteral("Yeni Şifre (Tekrar):")));
    layout->addWidget(txt_tekrar);

    auto* buttons = new QHBoxLayout;
    auto* iptal = new QPushButton(QStringLiteral("İptal"));
    iptal->setStyleSheet(coloured_button_style(QStringLiteral("background-color: #e74c3c; color: white;")));
    connect(iptal, &QPushButton::clicked, this, &QDialog::reject);
    auto* degistir_buton = new QPushButton(QStringLiteral("Değiştir"));
    degistir_buton->setStyleSheet(
        coloured_button_style(QStringLiteral("background-color: #2ecc71; color: white;")));
    connect(degistir_buton, &QPushButton::clicked, this, &SifreDegistirDialog::degistir);
    // Enter in a field changes the password, as in the login dialog; İptal would take it otherwise.
    degistir_buton->setDefault(true);
    buttons->addWidget(iptal);
    buttons->addWidget(degistir_buton);
    layout->addLayout(buttons);
    fit_password_dialog(*this);
}

void SifreDegistirDialog::degistir() {
    // The old entry is trimmed because SifreBelirleDialog::kaydet and this method digest trimmed
    // text; a stray space at either end would otherwise give a different digest.
    const QString eski = core::py_strip(txt_eski->text());
    const QString yeni = core::py_strip(txt_yeni->text());
    const QString tekrar = core::py_strip(txt_tekrar->text());
    const QVariant kayitli = db.get_ayar(admin_password::setting_key);
    // The current password is checked first, so with a wrong one the faults of the new pair go
    // unmentioned. A missing setting is reported the same way: this dialog cannot create a first
    // password. With the right one, a new entry of three characters is refused for its length
    // before the repeat is compared.
    QString sorun;
    if (core::is_none(kayitli) ||
        !admin_password::digest_equals(admin_password::digest(eski), kayitli.toString()))
        sorun = QStringLiteral("Mevcut şifreyi yanlış girdiniz.");
    else if (yeni.isEmpty() || tekrar.isEmpty())
        sorun = QStringLiteral("Yeni şifre alanları boş olamaz.");
    else if (core::code_point_length(yeni) < 4)
        sorun = QStringLiteral("Yeni şifre en az 4 karakter olmalı.");
    else if (yeni != tekrar)
        sorun = QStringLiteral("Yeni şifreler uyuşmuyor.");
    if (!sorun.isEmpty()) {
        prompter().warning(this, QStringLiteral("Hata"), sorun);
        return;
    }
    // Written under the same key the login dialog reads, so its next check uses the new digest. A
    // failed save skips accept and leaves the dialog open for another press.
    if (!db.set_ayar(admin_password::setting_key, admin_password::digest(yeni))) {
        prompter().critical(this, QStringLiteral("Hata"), QStringLiteral("Kayıt hatası"));
        return;
    }
    prompter().information(this, QStringLiteral("Başarılı"), QStringLiteral("Şifre başarıyla değiştirildi."));
    accept();
}
