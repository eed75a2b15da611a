#!/usr/bin/env bash
# Runs the test command's first half on Debian 13 (trixie): in a chroot made with debootstrap
# from the Debian mirror this machine's apt already uses, a copy of the checkout's files is set up
# with scripts/install-deps.sh, checked (formatting, layers), built with warnings as errors and
# tested headless. The sanitizer half stays on the machine's own system (scripts/test.sh).
#
# The chroot is kept for the next run in $SELVOR_DEBIAN13_CHROOT (default /var/tmp/selvor-debian13,
# outside the checkout; delete it to start afresh). Needs root, or sudo. When the mirror cannot be
# reached it says so in one line and exits 0; a failed build or test exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

suite=trixie
chroot_dir="${SELVOR_DEBIAN13_CHROOT:-/var/tmp/selvor-debian13}"
inside=/work/selvor
jobs="${SELVOR_JOBS:-$(nproc)}"

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=SELVOR_DEBIAN13_CHROOT,SELVOR_JOBS bash "$0" "$@"
fi

# The Debian archive among this machine's apt sources (apt's own reading of them: one-line and
# deb822 files alike), so no address is written here.
debian_mirror() {
  # shellcheck disable=SC2016 # $(REPO_URI) is apt's field name, not the shell's
  apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 'Label: Debian' 2>/dev/null | awk 'NR == 1'
}

mirror_serves_suite() {
  local probe
  probe=$(mktemp -d)
  # apt's downloader, present wherever apt is; its own sandbox user could not write here.
  if /usr/lib/apt/apt-helper -o Acquire::http::Timeout=20 -o Acquire::https::Timeout=20 \
    -o APT::Sandbox::User=root download-file "$1dists/$suite/Release" "$probe/Release" >/dev/null 2>&1; then
    rm -rf "$probe"
    return 0
  fi
  rm -rf "$probe"
  return 1
}

is_debian13() {
  [ -f "$1/etc/os-release" ] && grep -qx 'VERSION_CODENAME=trixie' "$1/etc/os-release"
}

# Anything mounted at or below a folder (never delete such a folder: a bind mount leads outside).
has_mounts_below() {
  awk -v dir="$(realpath -m "$1")" '$2 == dir || index($2, dir "/") == 1 { found = 1 } END { exit !found }' \
    /proc/self/mounts
}

make_chroot() {
  local partial="$chroot_dir.partial"
  command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y debootstrap
  if has_mounts_below "$partial"; then
    echo "test-debian13: $partial has mounts inside; unmount them first" >&2
    exit 1
  fi
  rm -rf "$partial"
  echo "test-debian13: making a Debian 13 chroot in $chroot_dir"
  debootstrap --variant=minbase "$suite" "$partial" "$mirror" >"$partial.log" 2>&1 || {
    tail -n 20 "$partial.log" >&2
    exit 1
  }
  # Packages installed into the chroot must not start services on this machine.
  printf '#!/bin/sh\nexit 101\n' >"$partial/usr/sbin/policy-rc.d"
  chmod 755 "$partial/usr/sbin/policy-rc.d"
  mv "$partial" "$chroot_dir"
  rm -f "$partial.log"
}

mounted=()
mount_once() {
  local target="$chroot_dir/$1"
  shift
  mountpoint -q "$target" && return 0
  mount "$@" "$target"
  mounted=("$target" "${mounted[@]}")
}
unmount_all() {
  local target
  for target in "${mounted[@]}"; do
    umount "$target" || umount -l "$target"
  done
}

# The checkout's own files (committed or not, never what .gitignore leaves out such as the build
# folders) replace the previous copy; the chroot's build folder is kept, so a run rebuilds only
# what changed.
copy_checkout() {
  local dest="$chroot_dir$inside"
  mkdir -p "$dest"
  find "$dest" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$dest"
}

in_chroot() {
  env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    SELVOR_JOBS="$jobs" chroot "$chroot_dir" /bin/bash -c "cd $inside && $1"
}

# The school's file crosses the system upgrade both ways: made by one system's build, opened and
# written by the other's (administrator password stored, loan history scored: seed_school --ready
# on a folder that already holds a school), then read back by the first, whose plain export
# compares every table's row count and runs the engine's integrity check; the write must be in it.
# The school lies inside the chroot, where both systems reach it, each by its own path.
roundtrip_inside=/work/roundtrip
# A command run in ./build of one system, "@" standing for the school's folder as that system sees it.
on_debian12() { (cd build && SELVOR_DB_KEY=selvor-bench bash -c "${1//@/$chroot_dir$roundtrip_inside}"); }
on_debian13() { in_chroot "cd build && SELVOR_DB_KEY=selvor-bench ${1//@/$roundtrip_inside}"; }
school_crosses() {
  local first=$1 second=$2
  local here=$chroot_dir$roundtrip_inside
  rm -rf "$here"
  mkdir -p "$here"
  "$first" "bench/seed_school --out @ >/dev/null"
  "$second" "bench/seed_school --ready --out @ >/dev/null"
  "$first" "src/tools/export_plaintext_db --source @/selvor.db --dest @/plain.db >/dev/null"
  local scored
  scored=$(sqlite3 "$here/plain.db" "SELECT ayar_degeri FROM SistemAyarlari WHERE ayar_adi = 'gecmis_senkronize'")
  rm -rf "$here"
  if [ "$scored" != True ]; then
    echo "test-debian13: a school made by $first lost what $second wrote into it" >&2
    exit 1
  fi
  echo "test-debian13: a school made by $first, opened and written by $second, read back by $first"
}

mirror=$(debian_mirror || true)
if [ -z "$mirror" ]; then
  echo "test-debian13: skipped, this machine's apt sources name no Debian mirror"
  exit 0
fi
if ! mirror_serves_suite "$mirror"; then
  echo "test-debian13: skipped, Debian's mirror ($mirror) cannot be reached for $suite"
  exit 0
fi

exec 9>"$chroot_dir.lock"
flock 9
if [ -e "$chroot_dir" ] && ! is_debian13 "$chroot_dir"; then
  echo "test-debian13: $chroot_dir exists but is no Debian 13 system" >&2
  exit 1
fi
[ -e "$chroot_dir" ] || make_chroot

trap unmount_all EXIT
trap 'exit 130' INT TERM
mount_once proc -t proc proc
mount_once sys -t sysfs sysfs
mount_once dev/shm -t tmpfs tmpfs -o mode=1777
cp -L /etc/resolv.conf "$chroot_dir/etc/resolv.conf"

copy_checkout
in_chroot "bash scripts/install-deps.sh"
# The downloaded packages are installed now; the chroot keeps only what it runs.
in_chroot "apt-get clean"
# The formatting check reads the file list from git: the copy becomes a repository of its files.
in_chroot "rm -rf .git && git init -q && git add -A"
in_chroot "SELVOR_SKIP_SANITIZED=1 bash scripts/test.sh"
bash scripts/build.sh
school_crosses on_debian12 on_debian13
school_crosses on_debian13 on_debian12
echo "test-debian13: green on Debian $(cat "$chroot_dir/etc/debian_version")"
