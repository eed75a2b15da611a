#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>

namespace platform {

// One run of a helper program: a reader of outside files that runs apart from this program so
// that whatever the file does to it (a crash, an abort, memory without end) ends the helper only.
struct HelperRun {
    QString program;
    QStringList arguments;
    std::chrono::milliseconds time_limit{20000};
    // The helper's memory cap in bytes, 0 for none. A helper that reaches it fails to allocate
    // and ends. On Unix it caps the address space; in a build with AddressSanitizer, whose shadow
    // memory fills any small address space, it is the sanitizer's limit on resident memory
    // instead. Where neither exists only the time limit bounds the helper.
    qint64 memory_limit = 0;
    // The most standard output taken from the helper; more ends it as a failure.
    qint64 output_limit = std::numeric_limits<qint64>::max();
};

// Runs the helper to its end on the calling (worker) thread, in the environment without the
// database key, its error output joined to this program's. Answers its standard output when it
// exits normally with 0; nothing when it cannot start, crashes, exits otherwise or reaches a
// limit, and nothing within a fraction of a second once `stop` answers true: the helper is
// killed and waited for, so none outlives the call.
std::optional<QByteArray> run_helper(const HelperRun& run, const std::function<bool()>& stop);

} // namespace platform
