#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need, and the Turkish
# locale the decimal-comma test runs under. Safe to run again: what is present is left alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build clang-format
  # the formatting check lists the sources with git
  git
  # The second build of the tests: clang with AddressSanitizer and UndefinedBehaviorSanitizer
  # (their runtimes, and libFuzzer's, are in compiler-rt), llvm-symbolizer for readable reports.
  clang libclang-rt-dev llvm
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
  qt6-multimedia-dev qt6-translations-l10n
  libgl-dev libglx-dev libxkbcommon-dev
  libsqlcipher-dev sqlcipher
  libzxing-dev
  libpoppler-qt6-dev
  libxlsxwriter-dev
  libzip-dev
  libbenchmark-dev
  xvfb xauth
  fonts-dejavu-core fonts-noto-color-emoji
  libspdlog-dev
  # the migration package's manifest keeps its key order (ordered_json)
  nlohmann-json3-dev
  # tests only: the certificate document is printed to PDF by a real browser
  chromium
  # tests only: independent readers of what the program writes (PDF pages rendered to images,
  # zip listings, plain SQLite files)
  poppler-utils unzip sqlite3
  locales
)
# A locale with a decimal comma, so the test that number texts ignore the locale is not skipped.
comma_locale="tr_TR.UTF-8"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# Installed itself, or a name an installed package provides (Debian 13's qt6-base-dev provides
# libqt6opengl6-dev, a package of its own on Debian 12).
is_present() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" && return 0
  dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null | awk -F'|' -v name="$1" '
    $1 ~ /^ii/ { n = split($2, provided, / *, */)
                 for (i = 1; i <= n; i++) { sub(/ .*/, "", provided[i]); if (provided[i] == name) found = 1 } }
    END { exit !found }'
}

install_missing_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
    is_present "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  export DEBIAN_FRONTEND=noninteractive
  # Fresh machines ship without package lists; refresh them when a package is not known yet.
  if ! apt-cache show "${missing[0]}" >/dev/null 2>&1 ||
    [ -z "$(ls /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial -e auxfiles)" ]; then
    $SUDO apt-get update
  fi
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
}

# Listed in /etc/locale.gen, so that a later locale-gen keeps it.
generate_comma_locale() {
  locale -a 2>/dev/null | grep -qix "${comma_locale/UTF-8/utf8}" && return 0
  if grep -q "^# *$comma_locale UTF-8" /etc/locale.gen; then
    $SUDO sed -i "s/^# *\($comma_locale UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -q "^$comma_locale UTF-8" /etc/locale.gen; then
    echo "$comma_locale UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
}

install_missing_packages
generate_comma_locale
