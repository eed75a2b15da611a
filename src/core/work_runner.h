#pragma once

#include <functional>

namespace core {

// Runs a piece of long work where the caller chooses and returns once it has ended, throwing
// again whatever the work threw. The window runs such work on a thread of its own behind a
// progress dialog, so the work it is given touches neither a widget nor the program's database
// connection; tools and tests run it in place.
using WorkRunner = std::function<void(const std::function<void()>& work)>;

inline void run_in_place(const std::function<void()>& work) {
    work();
}

} // namespace core
