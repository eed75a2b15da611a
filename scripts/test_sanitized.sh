#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan
# and runs every test there, headless: a memory error, an undefined behaviour or a leak fails the
# test that meets it. Being clang, this build also keeps the project compiling with clang.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${SELVOR_JOBS:-$(nproc)}"
cmake -S . -B build-asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSELVOR_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build-asan --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
checks="detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
# Stacks of allocations are recorded with the fast unwinder, which stops at the first Qt frame
# (Debian builds Qt without frame pointers). The test that throws through Qt's event delivery on
# purpose leaves Qt's own objects behind, which the suppressions tell apart from ours only on full
# stacks; those are slow to record, so only that test gets them.
full_stacks='^tst_exception_hook$'
ASAN_OPTIONS="$checks" ctest --test-dir build-asan --output-on-failure --parallel "$jobs" \
  -E "$full_stacks"
ASAN_OPTIONS="$checks:fast_unwind_on_malloc=0" ctest --test-dir build-asan --output-on-failure \
  --no-tests=error -R "$full_stacks"
