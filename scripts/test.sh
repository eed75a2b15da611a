#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the direction of the layers, builds (warnings
# are errors), and runs every test headless; then builds again with clang and the sanitizers and
# runs every test there too (SELVOR_SKIP_SANITIZED=1 leaves that half out). SELVOR_JOBS sets how
# many compilers and tests run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check_format.sh
bash scripts/check_layers.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# Each test's time limit is set where it is registered (tests/CMakeLists.txt).
ctest --test-dir build --output-on-failure --parallel "${SELVOR_JOBS:-$(nproc)}"
[ "${SELVOR_SKIP_SANITIZED:-0}" = 1 ] || bash scripts/test_sanitized.sh
