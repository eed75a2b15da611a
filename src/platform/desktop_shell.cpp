/*
 * Opens files and links through a replaceable process-wide shell, and starts detached programs. On
 * Windows the desktop service's immediate result is the answer. Elsewhere an opener process runs,
 * and its exit, its failure to start and a timer compete to answer; answer_once lets the first
 * through. Processes started here through QProcess get their environment from child_environment.
 */
#include "platform/desktop_shell.h"

#include "platform/child_environment.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

#ifdef Q_OS_WIN
#include <QDesktopServices>
#endif

namespace platform {

namespace {

std::shared_ptr<DesktopShell>& installed_shell() {
    static std::shared_ptr<DesktopShell> shell = std::make_shared<QtDesktopShell>();
    return shell;
}

// Calls `done` once at most, and only while `context` lives.
OpenOutcome answer_once(QObject* context, OpenOutcome done) {
    // The flag is shared because each copy of the returned function, one per signal handler, must
    // see that another has answered.
    auto answered = std::make_shared<bool>(false);
    return [guard = QPointer<QObject>(context), answered, done = std::move(done)](bool opened) {
        // The flag is set before `done` runs, so an answer arriving during that call is dropped
        // too.
        if (std::exchange(*answered, true) || !guard)
            return;
        done(opened);
    };
}

#ifndef Q_OS_WIN
// What the opener is given: a local file by its path, a link as its encoded text.
QString opener_argument(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded());
}
#endif

} // namespace

QtDesktopShell::QtDesktopShell(QString opener, std::chrono::milliseconds taken_after)
    : opener_(std::move(opener)), taken_after_(taken_after) {}

void QtDesktopShell::open_url(const QUrl& url, QObject* context, OpenOutcome done) {
    const OpenOutcome answer = answer_once(context, std::move(done));
#ifdef Q_OS_WIN
    // The shell's own answer is the outcome there.
    const bool opened = QDesktopServices::openUrl(url);
    // Deferred to the event loop so that `done` does not run inside open_url.
    QTimer::singleShot(0, context, [answer, opened] { answer(opened); });
#else
    // No parent: closing a window must not end a viewer its opener still runs.
    auto* process = new QProcess;
    ++*running_;
    // The lambda shares ownership of the counter, so an opener that outlives this shell can still
    // count itself down.
    QObject::connect(process, &QObject::destroyed, [running = running_] { --*running; });
    process->setProgram(opener_);
    process->setArguments({opener_argument(url)});
    process->setProcessEnvironment(child_environment());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int code, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && code == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         // A crash after starting also emits finished, which answers and cleans
                         // up; a failed start emits no finished, so both happen here.
                         if (error != QProcess::FailedToStart)
                             return;
                         answer(false);
                         process->deleteLater();
                     });
    // The timer ends with the process object. With the default three seconds, an opener exiting
    // with 1 after five has already counted as taken; its late answer is ignored, but finished
    // still deletes the process.
    QTimer::singleShot(taken_after_, process, [answer] { answer(true); });
    process->start();
#endif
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
    // After the swap the parameter holds the previous shell; references to it from desktop_shell()
    // need that pointer kept alive.
    return shell;
}

} // namespace platform
