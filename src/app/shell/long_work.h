#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// The window-modal busy dialog, without a cancel button, that long work shows: `text` under
// `title`, not shown yet.
QProgressDialog* busy_dialog(QWidget& parent, const QString& title, const QString& text);

// One long operation of a desk (a compaction, a migration package, a certificate file): for its
// life a busy dialog stands over `parent`, shown at once, so the librarian starts nothing else
// meanwhile, and the window puts off its closing until the last one has ended (its database
// steps after the work included). The work itself runs on a thread of its own (run_on_worker)
// while a nested event loop keeps the window answering; steps that need the database run on the
// window's thread with events handled between them.
class LongWork {
public:
    LongWork(QWidget& parent, const QString& title, const QString& text);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // Runs `work` on a thread of its own and handles the window's events until it has ended;
    // throws again here what it threw.
    void run_on_worker(const std::function<void()>& work);

    // Whether some long work is under way.
    static bool running();
    // Closes `window` once the last long work has ended.
    static void close_when_done(QWidget& window);

private:
    std::unique_ptr<QProgressDialog> dialog_;
};
