// The update check, the update question, the installer download and its start.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/update/guncelleme_ajan.h"
#include "app/update/indirme_ajan.h"
#include "db/database_manager.h"
#include "platform/desktop_shell.h"
#include "platform/installer_verifier.h"
#include "rules/program_settings.h"

#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>

void AnaPencere::otomatik_guncelleme_denetle(bool is_manual) {
    // surum_karsilastir treats a part that is no whole number as unreadable and answers 0. With
    // "v1.6.0" the part "v1" would do that, and no newer version would ever be offered; "1.6.0"
    // compares number by number.
    const QString running = QString(VERSION).remove(u'v');
    auto* worker =
        new GuncellemeAjan(running, services::program_settings::update_feed_url(db), is_manual, this);
    guncelleme_ajan = worker;
    connect(worker, &GuncellemeAjan::guncelleme_bulundu, this, &AnaPencere::guncelleme_sor_ve_kur);
    // A check the user did not ask for speaks up only when it finds an update; failures and an
    // up-to-date answer stay silent.
    if (is_manual) {
        connect(worker, &GuncellemeAjan::hata_olustu, this, [this](const QString& mesaj) {
            prompter().warning(this, QStringLiteral("Bağlantı Hatası"), mesaj);
        });
        connect(worker, &GuncellemeAjan::guncel_zaten, this, [this] {
            prompter().information(this, QStringLiteral("Güncel"),
                                   QStringLiteral("Zaten en güncel sürümü kullanıyorsunuz."));
        });
    }
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void AnaPencere::guncelleme_sor_ve_kur(const QString& yeni_surum, const QString& indirme_linki,
                                       const QString& notlar, bool zorunlu) {
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Yeni Güncelleme Mevcut!"));
    box.setIcon(QMessageBox::Information);
    // The notes come from the feed: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("Selvor Diveverov'nin yeni sürümü (") + yeni_surum +
                QStringLiteral(") bulundu.\n\nGüncelleme Notları:\n") + notlar);
    if (zorunlu) {
        box.setInformativeText(QStringLiteral(
            "Bu, sistem güvenliği için zorunlu bir güncellemedir. Devam etmek için Tamam'a tıklayın."));
        box.setStandardButtons(QMessageBox::Ok);
        // Closing the box or pressing Escape counts as Ok, so a mandatory update goes on to the
        // download either way.
        box.setEscapeButton(QMessageBox::Ok);
    } else {
        box.setInformativeText(
            QStringLiteral("Şimdi indirip kurmak ister misiniz? (Program arka planda güncellenecektir.)"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Evet, Güncelle"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Daha Sonra"));
        box.setEscapeButton(QMessageBox::No);
    }
    prompter().exec(box);
    // Each form of the box has only one agreeing button, Ok or Yes, so testing for both covers the
    // two forms.
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    if (answer == QMessageBox::Yes || answer == QMessageBox::Ok)
        guncellemeyi_indir_ve_baslat(indirme_linki, yeni_surum);
}

void AnaPencere::guncellemeyi_indir_ve_baslat(const QString& url, const QString& surum) {
    // The version names the file: anything but dotted digits could lead it out of its folder.
    auto folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/selvor_guncelleme_XXXXXX"));
    if (!GuncellemeAjan::is_plain_version(surum) || !folder->isValid()) {
        // Both refusals end in the same error box; the version is tested again only to pick the
        // text that fits.
        indirme_hatasi(GuncellemeAjan::is_plain_version(surum) ? folder->errorString()
                                                               : QStringLiteral("Geçersiz sürüm: ") + surum);
        return;
    }
    const QString target = folder->filePath(QStringLiteral("Selvor_Setup_") + surum + QStringLiteral(".exe"));
    // The window takes the folder over so that it outlives this method. The target path is built
    // before the move, which leaves the local pointer empty. An earlier folder still held here is
    // deleted with its contents, unless its automatic removal was switched off.
    indirme_klasoru = std::move(folder);

    if (progress_dialog)
        progress_dialog->deleteLater();
    auto* dialog = new QProgressDialog(QStringLiteral("Güncelleme dosyaları indiriliyor... Lütfen bekleyin."),
                                       QStringLiteral("İptal"), 0, 100, this);
    dialog->setWindowTitle(QStringLiteral("Selvor Güncelleniyor"));
    dialog->setWindowModality(Qt::WindowModal);
    // With these two settings the dialog resets and closes by itself when the progress reaches
    // 100.
    dialog->setAutoClose(true);
    dialog->setAutoReset(true);
    dialog->setMinimumDuration(0);
    dialog->setValue(0);
    dialog->show();
    progress_dialog = dialog;

    auto* worker = new IndirmeAjan(url, target, this);
    indirme_ajani = worker;
    connect(worker, &IndirmeAjan::ilerleme, dialog, &QProgressDialog::setValue);
    connect(worker, &IndirmeAjan::tamamlandi, this, &AnaPencere::kurulumu_baslat);
    connect(worker, &IndirmeAjan::hata, this, &AnaPencere::indirme_hatasi);
    // The worker object belongs to the window's thread, so iptal_et runs there while the download
    // goes on in the worker's own thread.
    connect(dialog, &QProgressDialog::canceled, worker, &IndirmeAjan::iptal_et);
    // Whatever did not lead to a started installer leaves nothing of the download behind.
    connect(worker, &QThread::finished, this, [this, worker] {
        // The comparison keeps an earlier worker that finishes late from deleting the folder of a
        // newer download. The flag keeps the folder once kurulumu_baslat has started the
        // installer.
        if (indirme_ajani == worker && !_guncelleme_kapanisi)
            indirme_klasoru.reset();
        worker->deleteLater();
    });
    // Started only after the connections are made, so no signal is missed.
    worker->start();
}

void AnaPencere::kurulumu_baslat(const QString& setup_path) {
    try {
        // Comes before the start: an exception from the verification skips it and ends in the box
        // below, with the program still open and the closing flag unset.
        platform::installer_verifier().verify(setup_path);
        if (!platform::desktop_shell().start_detached(
                setup_path, {QStringLiteral("/UPDATE"), QStringLiteral("/SUPPRESSMSGBOXES"),
                             QStringLiteral("/FORCECLOSEAPPLICATIONS")}))
            throw core::AppError(QStringLiteral("Kurulum programı çalıştırılamadı."));
    } catch (const std::exception& e) {
        prompter().critical(this, QStringLiteral("Kurulum Hatası"),
                            QStringLiteral("Güncelleme başlatılamadı: ") + core::error_text(e));
        return;
    }
    // The running installer needs its file; the program ends without the exit question and
    // without the exit backup (closing the last window ends the event loop).
    if (indirme_klasoru)
        indirme_klasoru->setAutoRemove(false);
    // Set before close(), so that the closing already finds it.
    _guncelleme_kapanisi = true;
    close();
}

// Also called for a refused version or a folder that could not be made, before any dialog of that
// download exists; hence the check.
void AnaPencere::indirme_hatasi(const QString& hata_mesaji) {
    if (progress_dialog)
        progress_dialog->close();
    prompter().critical(this, QStringLiteral("İndirme Hatası"),
                        QStringLiteral("Güncelleme indirilirken bağlantı koptu:\n") + hata_mesaji);
}
