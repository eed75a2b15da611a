/*
 * Prints the results to standard output in three stages: a heading with the scale, one line per
 * benchmark as its runs come in, and a closing table of the paired actions. The first two rely on
 * what the library passes in, the table on the PairedSamples held by reference, which must stay
 * alive until Finalize.
 */
#include "median_reporter.h"

#include <cstdio>
#include <optional>
#include <string>

namespace bench {

namespace {

// Why a run has no figure. Google Benchmark 1.8 and later (Debian 13) say it with `skipped` and
// `skip_message`; 1.7 (Debian 12) with `error_occurred` and `error_message`.
template <typename R> std::optional<std::string> failure_of(const R& run) {
    // The test depends on the template parameter, so the branch that does not fit the installed
    // library is discarded without compiling its missing members. In a plain function it would be
    // an error.
    if constexpr (requires { run.skip_message; }) {
        if (run.skipped)
            return run.skip_message;
    } else {
        if (run.error_occurred)
            return run.error_message;
    }
    return std::nullopt;
}

} // namespace

bool MedianReporter::ReportContext(const Context&) {
    std::printf("Selvor Revevariz desk benchmarks, scale x%d (medians)\n", scale_);
    // Returning false would tell the library not to run the benchmarks.
    return true;
}

void MedianReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Checked before the filter below, which would silently drop a failed run because it is
        // not a median.
        if (const auto failure = failure_of(run)) {
            std::printf("%-34s failed: %s\n", run.run_name.function_name.c_str(), failure->c_str());
            continue;
        }
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
            continue;
        // The time comes in the run's own unit, and the multipliers are units per second: 2500 us
        // * 1000 / 1000000 gives 2.5 ms.
        const double ms = run.GetAdjustedRealTime() *
                          benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                          benchmark::GetTimeUnitMultiplier(run.time_unit);
        std::printf("%-34s %10.3f ms\n", run.run_name.function_name.c_str(), ms);
    }
    std::fflush(stdout);
}

void MedianReporter::Finalize() {
    // Nothing was paired, for instance when a filter left the desk actions out, so the table is
    // skipped.
    if (pairs_.actions().empty())
        return;
    std::printf("Desk actions, each right after one bare transaction (bare, action, bare, action, ...):\n");
    std::printf("%-34s %7s %10s %10s %12s\n", "", "pairs", "bare ms", "action ms", "action/bare");
    for (const std::string& action : pairs_.actions()) {
        const PairedSamples::Summary s = pairs_.summary(action);
        std::printf("%-34s %7zu %10.3f %10.3f %11.2fx\n", action.c_str(), s.pairs, s.bare_ms, s.action_ms,
                    s.ratio);
    }
    std::printf("(action/bare: the median of each action's time over its own bare transaction's)\n");
}

} // namespace bench
