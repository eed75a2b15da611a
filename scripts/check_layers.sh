#!/usr/bin/env bash
# Fails when the code breaks the direction of the layers:
# - a module includes a header of a module above it
#   (core <- platform <- rules <- db <- services <- catalogue/documents/roster/tools <- pages <- app);
# - the window or a page reaches the database connection or a cursor instead of a method;
# - a module below the pages includes a widget header (the sources of platform_gui, platform's
#   desktop stand-ins, excepted: they are read from its target in src/platform/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-src}

declare -A rank=([core]=0 [platform]=1 [rules]=2 [db]=3 [services]=4
                 [catalogue]=5 [documents]=5 [roster]=5 [tools]=5 [pages]=6 [app]=7)
failures=0
fail() { echo "check_layers: $*" >&2; failures=$((failures + 1)); }

while IFS= read -r file; do
  module=${file#"$root"/}; module=${module%%/*}
  own=${rank[$module]:-}
  [ -z "$own" ] && { fail "$file: module '$module' has no place in the layer order"; continue; }
  while IFS=: read -r line included; do
    target=${included%%/*}
    other=${rank[$target]:-}
    [ -n "$other" ] && [ "$other" -gt "$own" ] &&
      fail "$file:$line includes \"$included\": $module may not depend on $target"
  done < <(grep -noP '^\s*#\s*include\s*"\K[^"]+' "$file" || true)
done < <(find "$root" -name '*.cpp' -o -name '*.h' | sort)

# The connection and cursors belong to the database layer.
while IFS= read -r hit; do
  fail "$hit: uses the database connection or a cursor directly"
done < <(grep -rnE '(\bdb|db_manager|->db|\.db)(\.|->)(conn|cursor)\b' "$root/app" "$root/pages" 2>/dev/null || true)

# Widgets stay at the top: below the pages only platform's desktop stand-ins may use them.
gui_sources=" $(sed -n '/add_library(platform_gui/,/)/p' "$root/platform/CMakeLists.txt" | tr -s ' \n' ' ') "
while IFS= read -r hit; do
  file=${hit%%:*}
  [[ "$gui_sources" == *" ${file#"$root"/platform/} "* ]] && continue
  fail "$hit: a widget header below the pages"
done < <(grep -rnE '#\s*include\s*<(QtWidgets/|Q(Widget|Dialog|MainWindow|PushButton|Label|LineEdit|TableWidget|MessageBox|Application)\b)' \
           "$root/core" "$root/platform" "$root/rules" "$root/db" "$root/services" 2>/dev/null || true)

if [ "$failures" -gt 0 ]; then
  echo "check_layers: $failures problem(s)" >&2
  exit 1
fi
echo "check_layers: layers in order"
