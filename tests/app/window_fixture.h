#pragma once

#include "app/shell/ana_pencere.h"
#include "app/shell/read_worker.h"
#include "recording_tone_player.h"
#include "scripted_prompter.h"
#include "services/admin_password.h"
#include "support/temp_database.h"

#include <QStatusBar>
#include <QTimer>

namespace test {

// A fresh database with an administrator password ("abcd"), a scripted prompter, a tone
// recorder, and a main window built on them with its update timer stopped. A test class that
// seeds one database for all its functions (ReseededDatabase) lends it instead.
// Whether a page's worker has handed over the rows of its newest read (or was never made): wait
// on it with QTRY_VERIFY_WITH_TIMEOUT(test::reads_done(w.chart_reads), test::patience_ms).
inline bool reads_done(const ReadWorker* worker) {
    return !worker || !worker->waiting();
}

// Whether the statistics page shows the figures of its newest read, all four charts drawn.
inline bool charts_done(const AnaPencere& window) {
    return reads_done(window.chart_reads) && window.grafik_durum_label->text().isEmpty();
}

struct WindowFixture {
    explicit WindowFixture(bool with_password = true) : owned_db(temp.open()), db(owned_db.get()) {
        if (with_password)
            set_admin_password(*db);
    }
    explicit WindowFixture(DatabaseManager& shared) : db(&shared) {}

    static void set_admin_password(DatabaseManager& database) {
        database.set_ayar(QStringLiteral("admin_sifre"), admin_password::digest(QStringLiteral("abcd")));
    }

    AnaPencere& build() {
        window = std::make_unique<AnaPencere>(*db);
        window->guncelleme_zamanlayicisi->stop();
        return *window;
    }

    // The display time of the status bar's message; 0 while it stays until replaced.
    int status_timeout() const {
        const auto* timer = window->statusBar()->findChild<QTimer*>();
        return timer && timer->isActive() ? timer->interval() : 0;
    }

    TempDatabase temp; // the fresh database's folder
    std::unique_ptr<DatabaseManager> owned_db;
    DatabaseManager* db;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ScopedPrompter scoped_prompter{prompter};
    ScopedTonePlayer tones;
    std::unique_ptr<AnaPencere> window;
};

} // namespace test
