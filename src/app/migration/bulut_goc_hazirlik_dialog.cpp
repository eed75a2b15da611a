/*
 * Collects the details of a school, has a migration package built from the database and remembers
 * the details for next time. The constructor builds the widgets, then fills them from the settings
 * and shows the current counts. `hazirla` does the rest in a fixed order: check the form, copy its
 * values, ask for the file, build on a worker thread, store the values, report and close. A
 * refused form, a cancelled file question or a failed build leaves the dialog open with its
 * entries, and the settings as they were.
 */
#include "app/migration/bulut_goc_hazirlik_dialog.h"

#include "app/shell/long_work.h"
#include "app/shell/prompter.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "tools/migration_package.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// `_load_defaults` reads these keys and `hazirla` writes them; both sides must use the same ones,
// or the form opens without the last values.
const QString okul_key = QStringLiteral("cloud_okul_adi");
const QString kurum_key = QStringLiteral("cloud_kurum_kodu");
const QString yetkili_key = QStringLiteral("cloud_yetkili_ad");
const QString eposta_key = QStringLiteral("cloud_yetkili_eposta");

// Removes the wait cursor once, whichever way the build ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    void release() {
        // Override cursors form a stack, so each one set must be restored exactly once. The
        // exchange makes the first call restore and later ones do nothing, including the
        // destructor after an explicit `release`.
        if (std::exchange(set_, false))
            QApplication::restoreOverrideCursor();
    }

private:
    bool set_ = true;
};

} // namespace

BulutGocHazirlikDialog::BulutGocHazirlikDialog(DatabaseManager& db_manager, QWidget* parent)
    : QDialog(parent), db(db_manager) {
    setWindowTitle(QStringLiteral("Buluta Göç Hazırla"));
    resize(640, 560);
    setAccessibleName(QStringLiteral("Buluta göç hazırlık penceresi"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* info =
        new QLabel(QStringLiteral("Bu ekran doğrudan buluta aktarım yapmaz. Okul veritabanını, Selvor süper "
                                  "adminine gönderilecek kontrollü bir geçiş paketi haline getirir."));
    info->setWordWrap(true);
    info->setStyleSheet(
        QStringLiteral("background:#eef6ff; color:#1d4ed8; padding:14px; border-radius:10px;"));
    layout->addWidget(info);
    _build_form(layout);

    lbl_ozet = new QLabel;
    lbl_ozet->setWordWrap(true);
    lbl_ozet->setStyleSheet(
        QStringLiteral("color:#475569; background:#f8fafc; padding:12px; border-radius:10px;"));
    layout->addWidget(lbl_ozet);

    button_box = new QDialogButtonBox;
    btn_hazirla = button_box->addButton(QStringLiteral("Paketi Hazırla"), QDialogButtonBox::AcceptRole);
    btn_kapat = button_box->addButton(QStringLiteral("Kapat"), QDialogButtonBox::RejectRole);
    // Connected to the button's click and not to the box's accepted signal; the dialog closes as
    // accepted only when `hazirla` itself calls `accept()`.
    connect(btn_hazirla, &QPushButton::clicked, this, &BulutGocHazirlikDialog::hazirla);
    connect(btn_kapat, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(button_box);

    // Needs the fields made by `_build_form`, just as the summary needs `lbl_ozet`; both calls
    // therefore come last.
    _load_defaults();
    _refresh_summary();
}

void BulutGocHazirlikDialog::_build_form(QVBoxLayout* layout) {
    auto* form = new QFormLayout;
    txt_okul_adi = new QLineEdit;
    txt_kurum_kodu = new QLineEdit;
    txt_yetkili = new QLineEdit;
    txt_eposta = new QLineEdit;
    txt_not = new QPlainTextEdit;
    txt_not->setPlaceholderText(
        QStringLiteral("İsteğe bağlı not: aktarım öncesi bilinmesini istediğiniz kısa açıklama"));
    txt_not->setFixedHeight(110);
    // Tab moves on to the check boxes instead of typing a tab into the note, so the form can be
    // walked through by keyboard.
    txt_not->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Okul Adı:"), txt_okul_adi);
    form->addRow(QStringLiteral("Kurum Kodu:"), txt_kurum_kodu);
    form->addRow(QStringLiteral("Yetkili Ad Soyad:"), txt_yetkili);
    form->addRow(QStringLiteral("Yetkili E-posta:"), txt_eposta);
    form->addRow(QStringLiteral("Ek Not:"), txt_not);
    layout->addLayout(form);

    chk_onay = new QCheckBox(QStringLiteral("Kurumsal onayın okul içinde alındığını doğruluyorum."));
    chk_teslim = new QCheckBox(QStringLiteral(
        "Bu paketin doğrudan buluta yüklenmeyeceğini, Selvor süper adminine iletileceğini anladım."));
    // The confirmations start unticked and are not stored, so they have to be given again in each
    // new dialog.
    chk_onay->setChecked(false);
    chk_teslim->setChecked(false);
    layout->addWidget(chk_onay);
    layout->addWidget(chk_teslim);
}

void BulutGocHazirlikDialog::_load_defaults() {
    // A setting that was never stored is read with an empty default.
    txt_okul_adi->setText(core::py_str(db.get_ayar(okul_key, QString())));
    txt_kurum_kodu->setText(core::py_str(db.get_ayar(kurum_key, QString())));
    txt_yetkili->setText(core::py_str(db.get_ayar(yetkili_key, QString())));
    txt_eposta->setText(core::py_str(db.get_ayar(eposta_key, QString())));
}

// The counts are read once, when the dialog is built. The closing message of `hazirla` takes its
// numbers from the package's manifest instead.
void BulutGocHazirlikDialog::_refresh_summary() {
    const DatabaseManager::DashboardStats stats = db.get_dashboard_stats();
    lbl_ozet->setText(QStringLiteral("Paket özeti: ") + QString::number(stats.toplam_kitap) +
                      QStringLiteral(" kitap, ") + QString::number(stats.toplam_ogrenci) +
                      QStringLiteral(" öğrenci, ") + QString::number(stats.oduncte_olan) +
                      QStringLiteral(" aktif ödünç, ") + QString::number(stats.geciken_kitaplar) +
                      QStringLiteral(" geciken kitap."));
}

// The checks run in order and stop at the first failure, so the user sees one message at a time.
// E-mail and note are not checked and may stay empty.
bool BulutGocHazirlikDialog::_form_complete() {
    const auto refuse = [this](const QString& title, const QString& text) {
        prompter().warning(this, title, text);
        return false;
    };
    if (core::py_strip(txt_okul_adi->text()).isEmpty() || core::py_strip(txt_kurum_kodu->text()).isEmpty())
        return refuse(QStringLiteral("Eksik Bilgi"), QStringLiteral("Okul adı ve kurum kodu zorunludur."));
    if (core::py_strip(txt_yetkili->text()).isEmpty())
        return refuse(QStringLiteral("Eksik Bilgi"), QStringLiteral("Yetkili ad soyad alanı zorunludur."));
    if (!chk_onay->isChecked() || !chk_teslim->isChecked())
        return refuse(QStringLiteral("Onay Gerekli"),
                      QStringLiteral("Paket hazırlamadan önce iki onay kutusunu da işaretlemelisiniz."));
    return true;
}

void BulutGocHazirlikDialog::hazirla() {
    if (!_form_complete())
        return;
    // The stripped values are copied once, so the package and the settings get the same text.
    const tools::MigrationForm form{core::py_strip(txt_okul_adi->text()),
                                    core::py_strip(txt_kurum_kodu->text()),
                                    core::py_strip(txt_yetkili->text()), core::py_strip(txt_eposta->text()),
                                    core::py_strip(txt_not->toPlainText())};
    // The typed code becomes part of a file name only as a slug: no folder parts.
    const QString path = prompter().save_file_name(this, QStringLiteral("Bulut Göç Paketini Kaydet"),
                                                   tools::suggested_package_name(form.kurum_kodu),
                                                   QStringLiteral("Zip Dosyaları (*.zip)"));
    if (path.isEmpty())
        return;

    // Declared before `work`, so the busy dialog ends first and the cursor is restored after it,
    // also when an exception leaves this method.
    WaitCursor wait;
    tools::MigrationPackage package;
    // Until the form's values are stored: a window closing meanwhile waits for them.
    std::optional<LongWork> work(std::in_place, *this, QStringLiteral("Buluta Göç Hazırla"),
                                 QStringLiteral("Bulut göç paketi hazırlanıyor..."));
    try {
        package = tools::prepare_cloud_migration_package(
            db, path, form, {}, [&work](const std::function<void()>& step) { work->run_on_worker(step); });
    } catch (const std::exception& e) {
        // The busy state and the cursor end before the message box opens; otherwise the user would
        // have to answer it behind a busy dialog and with a wait cursor.
        work.reset();
        wait.release();
        prompter().critical(this, QStringLiteral("Paket Hazırlanamadı"),
                            QStringLiteral("Bulut göç paketi hazırlanırken hata oluştu:\n") +
                                core::error_text(e));
        // Returns without `accept()`, so the entries can be corrected or another file chosen and
        // the build tried again.
        return;
    }
    // Reached only after a successful build, so a failed one does not replace the values of the
    // last good package. The note is left out: it belongs to this package alone.
    db.set_ayar(okul_key, form.okul_adi);
    db.set_ayar(kurum_key, form.kurum_kodu);
    db.set_ayar(yetkili_key, form.yetkili_ad_soyad);
    db.set_ayar(eposta_key, form.yetkili_eposta);
    work.reset();
    wait.release();

    // A reference into `package`, which lives until the end of the method.
    const tools::OrderedJson& ozet = package.manifest["ozet"];
    prompter().information(
        this, QStringLiteral("Paket Hazır"),
        QStringLiteral("Bulut göç hazırlık paketi oluşturuldu.\n\nDosya: ") + package.zip_path +
            QStringLiteral("\nÖzet: ") + QString::number(ozet["toplam_kitap"].get<qint64>()) +
            QStringLiteral(" kitap, ") + QString::number(ozet["toplam_ogrenci"].get<qint64>()) +
            QStringLiteral(" öğrenci, ") + QString::number(ozet["oduncte_olan"].get<qint64>()) +
            QStringLiteral(" aktif ödünç.\n\nBu paketi doğrudan yüklemeyin; Selvor süper adminine iletin."));
    // The only `accept()` in the class, so an Accepted result means that a package was built and
    // its values stored.
    accept();
}
