// The compaction of the database file on request, after a question and a safety copy. The copy
// and the compaction of a whole school take seconds: they run on a connection and a thread of
// their own behind a busy dialog, the window's connection idle meanwhile.
#include "app/shell/ana_pencere.h"
#include "app/shell/long_work.h"
#include "app/shell/prompter.h"
#include "app/shell/wait_cursor.h"
#include "db/database_manager.h"

void AnaPencere::islem_veritabani_bakim() {
    const auto answer = prompter().question(
        this, QStringLiteral("Veritabanı Bakımı"),
        QStringLiteral(
            "Veritabanı sıkıştırma (VACUUM) işlemi başlatılacak.\nBu işlem sildiğiniz kayıtların "
            "boşluklarını temizleyerek programı hızlandırır ve dosya boyutunu küçültür.\n\nİşlemden "
            "önce otomatik olarak yedek alınacaktır.\nDevam etmek istiyor musunuz?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    std::pair<bool, QString> outcome;
    {
        WaitCursor wait;
        LongWork work(*this, QStringLiteral("Veritabanı Bakımı"),
                      QStringLiteral("Veritabanı sıkıştırılıyor..."));
        outcome =
            db.vacuum_database([&work](const std::function<void()>& step) { work.run_on_worker(step); });
    }
    if (outcome.first)
        prompter().information(this, QStringLiteral("Bakım Tamamlandı"), outcome.second);
    else
        prompter().warning(this, QStringLiteral("Hata"), outcome.second);
}
