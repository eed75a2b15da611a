#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// Told once, on the event loop of the thread that asked, whether a program took the file or link.
using OpenOutcome = std::function<void(bool opened)>;

// Hands files and links to their default programs and starts other programs.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Hands a file (file: URL) or a link to its default handler without waiting for it, and later
    // tells `done` whether a program took it. Nothing is told once `context` is gone.
    virtual void open_url(const QUrl& url, QObject* context, OpenOutcome done) = 0;
    // Starts a program with its arguments as a process of its own (no shell in between), with
    // the environment every child gets (child_environment); false when it could not be started.
    virtual bool start_detached(const QString& program, const QStringList& arguments) = 0;
};

// The desktop's own handlers and QProcess. Where the desktop answers only that its opener
// started (Linux: QDesktopServices reports that xdg-open ran, not what it did), the opener is run
// here and its exit status is the outcome: 0 took the file, anything else did not. An opener that
// is still running after `taken_after` has handed the file to a program that shows it (xdg-open
// without a desktop session runs the viewer itself until it is closed), which counts as taken.
class QtDesktopShell final : public DesktopShell {
public:
    explicit QtDesktopShell(QString opener = QStringLiteral("xdg-open"),
                            std::chrono::milliseconds taken_after = std::chrono::seconds(3));
    void open_url(const QUrl& url, QObject* context, OpenOutcome done) override;
    bool start_detached(const QString& program, const QStringList& arguments) override;
    // Openers started by this shell that have not ended yet.
    int running_openers() const { return *running_; }

private:
    QString opener_;
    std::chrono::milliseconds taken_after_;
    std::shared_ptr<int> running_ = std::make_shared<int>(0);
};

// The process-wide shell (the desktop's unless another was installed).
DesktopShell& desktop_shell();
// Installs a shell and answers the previous one (tests install a recorder, then restore).
std::shared_ptr<DesktopShell> set_desktop_shell(std::shared_ptr<DesktopShell> shell);

} // namespace platform
