#pragma once

namespace platform {

// Makes freed memory rejoin its neighbours at once instead of waiting in the allocator's quick
// lists. With the quick lists, removing a 20,000-row table left hundreds of thousands of small
// blocks waiting, and the next large allocation merged them all in one go: 20 to 50 ms of frozen
// window at a moment unrelated to the removal. Where the C library has no such lists it does
// nothing. Call once, first thing in main().
void free_memory_without_deferred_merging();

} // namespace platform
