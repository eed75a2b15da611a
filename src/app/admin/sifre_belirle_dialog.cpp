/*
 * Has the user choose an administrator password and stores its digest. The constructor puts two
 * masked fields and one button into the shared frame; the button runs kaydet, which trims both
 * entries, checks them, writes the setting and only then accepts. A failed check or write returns
 * with the dialog open and the entries as typed.
 */
#include "app/admin/sifre_belirle_dialog.h"

#include "app/admin/password_dialog_frame.h"
#include "app/shell/prompter.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "pages/button_style.h"
#include "services/admin_password.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SifreBelirleDialog::SifreBelirleDialog(DatabaseManager& db_manager, QWidget* parent)
    : QDialog(parent), db(db_manager), txt_sifre(masked_field(QStringLiteral("Yeni Şifre"))),
      txt_tekrar(masked_field(QStringLiteral("Yeni Şifre (Tekrar)"))) {
    QVBoxLayout* layout =
        build_password_dialog_frame(*this, QStringLiteral("Yönetici Şifresi Belirleme - ZORUNLU"), 400, 300);
    // Replaces the whole set of window flags: CustomizeWindowHint drops the default title bar
    // buttons and only the title is asked back. Changing flags hides a visible window, so this
    // belongs before the dialog is shown.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    layout->addWidget(
        centred_label(QStringLiteral("🔑"),
                      QStringLiteral("font-size: 48px; margin-bottom: 10px; font-family: Segoe UI Emoji;")));
    QLabel* info = centred_label(
        QStringLiteral(
            "Sistem güvenliği için lütfen yeni bir Yönetici Şifresi belirleyin.\nBu adım atlanamaz."),
        QStringLiteral("color: #e74c3c; font-weight: bold;"));
    info->setWordWrap(true);
    layout->addWidget(info);
    layout->addWidget(txt_sifre);
    layout->addWidget(txt_tekrar);

    // As the dialog's only push button it is auto-default, so Enter in either field presses it
    // without setDefault.
    auto* kaydet_buton = new QPushButton(QStringLiteral("Şifreyi Kaydet ve Başla"));
    kaydet_buton->setStyleSheet(
        coloured_button_style(QStringLiteral("background-color: #3498db; color: white;")));
    kaydet_buton->setCursor(Qt::PointingHandCursor);
    connect(kaydet_buton, &QPushButton::clicked, this, &SifreBelirleDialog::kaydet);
    layout->addWidget(kaydet_buton);
    fit_password_dialog(*this);
}

void SifreBelirleDialog::kaydet() {
    // The trimmed text is what gets checked and digested, so four letters followed by a space save
    // the same digest as the four letters alone.
    const QString sifre = core::py_strip(txt_sifre->text());
    const QString tekrar = core::py_strip(txt_tekrar->text());
    // The first failing check sets the message, and an empty message means all passed. Three
    // matching characters are refused as too short; four against a different four reach the
    // mismatch.
    QString sorun;
    if (sifre.isEmpty() || tekrar.isEmpty())
        sorun = QStringLiteral("Şifre alanları boş bırakılamaz.");
    else if (core::code_point_length(sifre) < 4)
        sorun = QStringLiteral("Şifre en az 4 karakter olmalıdır.");
    else if (sifre != tekrar)
        sorun = QStringLiteral("Şifreler uyuşmuyor.");
    if (!sorun.isEmpty()) {
        prompter().warning(this, QStringLiteral("Hata"), sorun);
        return;
    }
    if (!db.set_ayar(admin_password::setting_key, admin_password::digest(sifre))) {
        prompter().critical(this, QStringLiteral("Hata"), QStringLiteral("Kayıt hatası"));
        return;
    }
    prompter().information(this, QStringLiteral("Başarılı"),
                           QStringLiteral("Yönetici şifreniz oluşturuldu.\nLütfen unutmayınız!"));
    accept();
}
