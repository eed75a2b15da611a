#pragma once

#include "paired_samples.h"

#include <benchmark/benchmark.h>

namespace bench {

// Prints one line per benchmark with its median, so the figures of two scales can be laid side
// by side, then each desk action against the bare transaction taken just before it.
class MedianReporter : public benchmark::BenchmarkReporter {
public:
    MedianReporter(int scale, const PairedSamples& pairs) : scale_(scale), pairs_(pairs) {}

    bool ReportContext(const Context&) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    int scale_;
    const PairedSamples& pairs_;
};

} // namespace bench
