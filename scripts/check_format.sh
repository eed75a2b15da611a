#!/usr/bin/env bash
# Fails when a C++ source of the project is not formatted as .clang-format says.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "check_format: the files above are not formatted (run clang-format -i on them)" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
