#pragma once

#include <functional>
#include <memory>

class AnaPencere;
class DatabaseManager;
class QApplication;

struct StartupOptions {
    // Builds the main window on the open database (tests replace it to make the build fail).
    std::function<std::unique_ptr<AnaPencere>(DatabaseManager&)> make_window;
};

// The start-up sequence, once the log and the exception hook are set up: Qt's Turkish texts, the
// password text filter, icon, data folder (a warning box and log line when another folder must
// hold the data), template copy, database, legacy settings, backup folder, start-up settings, the
// one-time history scoring, then the main window and the event loop. Answers the process exit
// code: the event loop's, or 1 after a failed start ("Başlatma Hatası" and a CRITICAL log record,
// no backup).
int run_startup(QApplication& app, const StartupOptions& options = {});
