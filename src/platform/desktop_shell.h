#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace platform {

// Hands files and links to their default programs and starts other programs.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Opens a file (file: URL) or a link with its default handler; false when none took it.
    virtual bool open_url(const QUrl& url) = 0;
    // Starts a program with its arguments as a process of its own (no shell in between), with
    // the environment every child gets (child_environment); false when it could not be started.
    virtual bool start_detached(const QString& program, const QStringList& arguments) = 0;
};

// The desktop's own handlers (QDesktopServices) and QProcess.
class QtDesktopShell final : public DesktopShell {
public:
    bool open_url(const QUrl& url) override;
    bool start_detached(const QString& program, const QStringList& arguments) override;
};

// The process-wide shell (the desktop's unless another was installed).
DesktopShell& desktop_shell();
// Installs a shell and answers the previous one (tests install a recorder, then restore).
std::shared_ptr<DesktopShell> set_desktop_shell(std::shared_ptr<DesktopShell> shell);

} // namespace platform
