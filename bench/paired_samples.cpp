/*
 * Collects bare and action times per action name and reduces them to medians. The ratio is the
 * median of the per-pair ratios, not the ratio of the two medians: pairs (1, 2), (10, 30) and (2,
 * 10) give 3, not 10 / 2 = 5.
 */
#include "paired_samples.h"

#include <algorithm>

namespace bench {

// Takes a copy because nth_element reorders it.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    // Everything before `middle` is no larger than it, so the largest there is its lower
    // neighbour: {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
    const double below = *std::max_element(values.begin(), middle);
    return (below + *middle) / 2;
}

void PairedSamples::add(const std::string& action, double bare_ms, double action_ms) {
    auto& pairs = pairs_[action];
    if (pairs.empty())
        order_.push_back(action);
    pairs.push_back({bare_ms, action_ms});
}

PairedSamples::Summary PairedSamples::summary(const std::string& action) const {
    const auto found = pairs_.find(action);
    if (found == pairs_.end())
        return {};
    std::vector<double> bare;
    std::vector<double> actions;
    std::vector<double> ratios;
    for (const Pair& pair : found->second) {
        bare.push_back(pair.bare_ms);
        actions.push_back(pair.action_ms);
        if (pair.bare_ms > 0)
            ratios.push_back(pair.action_ms / pair.bare_ms);
    }
    return {found->second.size(), median(bare), median(actions), median(ratios)};
}

} // namespace bench
