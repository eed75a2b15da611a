#pragma once

#include "app/shell/ana_pencere.h"
#include "recording_tone_player.h"
#include "scripted_prompter.h"
#include "services/admin_password.h"
#include "support/temp_database.h"

#include <QStatusBar>
#include <QTimer>

namespace test {

// A fresh database with an administrator password ("abcd"), a scripted prompter, a tone
// recorder, and a main window built on them with its update timer stopped.
struct WindowFixture {
    explicit WindowFixture(bool with_password = true) {
        if (with_password)
            db->set_ayar(QStringLiteral("admin_sifre"), admin_password::digest(QStringLiteral("abcd")));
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

    TempDatabase temp;
    std::unique_ptr<DatabaseManager> db = temp.open();
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ScopedPrompter scoped_prompter{prompter};
    ScopedTonePlayer tones;
    std::unique_ptr<AnaPencere> window;
};

} // namespace test
