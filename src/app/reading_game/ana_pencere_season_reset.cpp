// The season reset: after the administrator password, the leaderboard goes into an archive
// workbook and every score starts again from zero.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/app_error.h"
#include "core/clock.h"
#include "db/database_manager.h"
#include "documents/season_archive.h"
#include "services/admin_password.h"

#include <QDir>

namespace {

// The archive keeps up to this many readers of the closing season.
constexpr int archive_size = 1000;

} // namespace

// True means the reset may go on, which includes a season with no rows, where no workbook is
// written. False means an exception stopped the archiving and the user has already been told.
bool AnaPencere::_archive_season() {
    try {
        // The folder is resolved against the process's current directory, so it depends on how the
        // program was started.
        const QString folder = QDir::current().filePath(QStringLiteral("Arsivler"));
        season_archive::make_folder(folder);
        const sql::Rows rows = db.get_liderlik_tablosu(archive_size);
        if (rows.isEmpty())
            return true;
        const QString path =
            season_archive::write(folder, season_archive::season_label(core::clock().today()), rows);
        prompter().information(this, QStringLiteral("Arşivlendi"),
                               QStringLiteral("Sıfırlama öncesi mevcut tablo başarıyla yedeklendi:\n") +
                                   QDir::toNativeSeparators(path));
        return true;
    } catch (const std::exception& e) {
        prompter().warning(this, QStringLiteral("Arşivleme Hatası"),
                           QStringLiteral("Otomatik yedekleme yapılamadı. İşlem iptal ediliyor.\nHata: ") +
                               core::error_text(e));
        return false;
    }
}

// Every early return comes before sezonu_sifirla, so declining, a wrong password or a failed
// archive leaves the scores untouched.
void AnaPencere::islem_sezonu_sifirla() {
    const auto answer = prompter().question(
        this, QStringLiteral("Sezonu Sıfırla"),
        QStringLiteral(
            "Bu işlem tüm öğrencilerin puanlarını ve rozetlerini kalıcı olarak silecektir. Emin misiniz?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // No is the default button, and any answer other than Yes ends here.
    if (answer != QMessageBox::Yes)
        return;
    const auto typed = _ask_text(QStringLiteral("Yönetici Onayı"),
                                 QStringLiteral("Bu işlem için Yönetici Şifresi gereklidir:"), true);
    // Cancelling gives no value and confirming an empty box gives an empty text; both end quietly,
    // without the wrong-password warning.
    if (!typed || typed->isEmpty())
        return;
    if (!admin_password::typed_password_matches(*typed,
                                                db.get_ayar(admin_password::setting_key).toString())) {
        prompter().warning(this, QStringLiteral("Hatalı Şifre"),
                           QStringLiteral("Girdiğiniz yönetici şifresi yanlış."));
        return;
    }
    // The archive has to come before the reset, because it reads the same scores that the reset
    // clears.
    if (!_archive_season())
        return;
    if (db.sezonu_sifirla()) {
        show_toast_notification(QStringLiteral("Yeni Sezon Başarıyla Başlatıldı! Sayaçlar sıfırlandı."));
        // The table still holds the old season's rows until it is read again.
        islem_liderlik_guncelle();
        return;
    }
    // One text serves both the box and the announcement. An archive workbook written just before
    // stays on disk.
    const QString failure = QStringLiteral("Sezon sıfırlama işlemi sırasında veritabanında bir hata oluştu.");
    prompter().critical(this, QStringLiteral("Hata"), failure);
    _islem_sonucunu_duyur(failure);
}
