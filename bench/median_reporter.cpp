#include "median_reporter.h"

#include "desk_benchmarks.h"

#include <cstdio>

namespace bench {

bool MedianReporter::ReportContext(const Context&) {
    std::printf("Selvor Revevariz desk benchmarks, scale x%d (medians)\n", scale_);
    return true;
}

void MedianReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
            continue;
        const double ms = run.GetAdjustedRealTime() *
                          benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                          benchmark::GetTimeUnitMultiplier(run.time_unit);
        const std::string name = run.run_name.function_name;
        medians_ms_[name] = ms;
        std::printf("%-34s %10.3f ms\n", name.c_str(), ms);
        std::fflush(stdout);
    }
}

void MedianReporter::Finalize() {
    const auto bare = medians_ms_.find(bare_transaction_name);
    if (bare == medians_ms_.end() || bare->second <= 0)
        return;
    std::printf("Desk actions against one bare transaction (%.3f ms):\n", bare->second);
    for (const char* action : desk_action_names) {
        const auto found = medians_ms_.find(action);
        if (found != medians_ms_.end())
            std::printf("%-34s %10.2f x\n", action, found->second / bare->second);
    }
}

} // namespace bench
