#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build clang-format
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  libqt6charts6-dev libqt6opengl6-dev libqt6svg6-dev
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
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Fresh machines ship without package lists; refresh them when a package is not known yet.
if ! apt-cache show "${missing[0]}" >/dev/null 2>&1 || [ -z "$(ls /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial -e auxfiles)" ]; then
  $SUDO apt-get update
fi
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
