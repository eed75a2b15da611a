#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

// Times of a desk action each taken right after one bare transaction on the same file, so that
// the action is compared with what the disk and the machine gave at that moment rather than
// minutes earlier.
class PairedSamples {
public:
    struct Summary {
        std::size_t pairs = 0;
        double bare_ms = 0;   // median of the bare transactions
        double action_ms = 0; // median of the actions
        double ratio = 0;     // median of each action's time over its own bare transaction's
    };

    void add(const std::string& action, double bare_ms, double action_ms);
    // The actions measured, in the order of their first pair.
    std::vector<std::string> actions() const { return order_; }
    // Empty (no pairs) for an action never measured.
    Summary summary(const std::string& action) const;

private:
    struct Pair {
        double bare_ms;
        double action_ms;
    };
    std::map<std::string, std::vector<Pair>> pairs_;
    std::vector<std::string> order_;
};

// The middle value; the mean of the two middle ones for an even count; 0 for none.
double median(std::vector<double> values);

} // namespace bench
