#pragma once

#include <chrono>

namespace test {

// How long a test waits for what comes on its own (a timer, a worker thread, a child process, the
// local server's answer) before calling it a fault. Far above what the slowest build needs on a
// machine busy with other builds: a passing test waits only until its condition holds, so the
// margin costs nothing, and only a condition that never comes fails.
inline constexpr int patience_ms = 120'000;
inline constexpr std::chrono::milliseconds patience{patience_ms};

} // namespace test
