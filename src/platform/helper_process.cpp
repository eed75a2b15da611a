#include "platform/helper_process.h"

#include "platform/child_environment.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define SELVOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SELVOR_ADDRESS_SANITIZER 1
#endif
#endif

namespace platform {

namespace {

void limit_memory(QProcess& process, QProcessEnvironment environment, qint64 bytes) {
#if defined(SELVOR_ADDRESS_SANITIZER)
    const QString name = QStringLiteral("ASAN_OPTIONS");
    QString options = environment.value(name);
    if (!options.isEmpty())
        options += u':';
    options += QStringLiteral("hard_rss_limit_mb=%1").arg(std::max<qint64>(bytes >> 20, 1));
    environment.insert(name, options);
#elif defined(Q_OS_UNIX)
    process.setChildProcessModifier([bytes] {
        // Between fork and exec: only async-signal-safe calls.
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        setrlimit(RLIMIT_AS, &limit);
    });
#else
    Q_UNUSED(bytes);
#endif
    process.setProcessEnvironment(environment);
}

} // namespace

std::optional<QByteArray> run_helper(const HelperRun& run, const std::function<bool()>& stop) {
    QProcess helper;
    if (run.memory_limit > 0)
        limit_memory(helper, child_environment(), run.memory_limit);
    else
        helper.setProcessEnvironment(child_environment());
    // A reader's complaints about a damaged file go to this program's error output, not into a
    // pipe nobody empties.
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(run.program, run.arguments);
    const QDeadlineTimer deadline(run.time_limit);
    QByteArray output;
    // Short waits, so that a stop is seen at once and the output is taken as it comes.
    while (!helper.waitForFinished(100)) {
        if (helper.state() == QProcess::NotRunning)
            return std::nullopt;
        output += helper.readAllStandardOutput();
        if (stop() || deadline.hasExpired() || output.size() > run.output_limit) {
            helper.kill();
            helper.waitForFinished();
            return std::nullopt;
        }
    }
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        return std::nullopt;
    output += helper.readAllStandardOutput();
    if (output.size() > run.output_limit)
        return std::nullopt;
    return output;
}

} // namespace platform
