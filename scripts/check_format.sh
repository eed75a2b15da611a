#!/usr/bin/env bash
# Fails when a C++ source of the project is not formatted as .clang-format says, and when the
# sources cannot be listed (git missing, or no git checkout): a check that saw no file proves nothing.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
  echo "check_format: $*; nothing was checked" >&2
  exit 1
}
command -v git >/dev/null || fail "git is missing, so the sources cannot be listed"
listed=$(git ls-files -- '*.cpp' '*.h') || fail "git cannot list the sources"
[ -n "$listed" ] || fail "git lists no C++ source"
mapfile -t files <<<"$listed"
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "check_format: the files above are not formatted (run clang-format -i on them)" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted ($(clang-format --version | grep -o 'version [0-9.]*'))"
