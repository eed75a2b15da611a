#include "platform/desktop_shell.h"

#include "platform/child_environment.h"

#include <QDesktopServices>
#include <QProcess>

namespace platform {

namespace {

std::shared_ptr<DesktopShell>& installed_shell() {
    static std::shared_ptr<DesktopShell> shell = std::make_shared<QtDesktopShell>();
    return shell;
}

} // namespace

bool QtDesktopShell::open_url(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool QtDesktopShell::start_detached(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(child_environment());
    return process.startDetached();
}

DesktopShell& desktop_shell() {
    return *installed_shell();
}

std::shared_ptr<DesktopShell> set_desktop_shell(std::shared_ptr<DesktopShell> shell) {
    std::swap(installed_shell(), shell);
    return shell;
}

} // namespace platform
