#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

// Prints one line per benchmark with its median, then each desk action's ratio to the bare
// transaction, so the figures of two scales can be laid side by side.
class MedianReporter : public benchmark::BenchmarkReporter {
public:
    explicit MedianReporter(int scale) : scale_(scale) {}

    bool ReportContext(const Context&) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    int scale_;
    std::map<std::string, double> medians_ms_;
};

} // namespace bench
