# shellcheck shell=bash
# Debian roots of their own, made with debootstrap from the archive this
# machine's apt is configured for: to build the arm64 package without adding
# an architecture to this machine's dpkg, and to test the packages where
# nothing but Debian's base system is installed.
#
#   . scripts/lib/debian-root.sh
#   mw_root_tar NAME PARENT SETUP    # MW_TAR := the tarball of a root: PARENT's (a tarball
#                                    # from here, or "" for a fresh minbase root) with the
#                                    # bash commands SETUP run in it; made once, cached
#   mw_root_kept NAME PARENT SETUP   # MW_ROOT := the same, unpacked once and kept
#   mw_root_unpack TAR               # MW_ROOT := a new root from TAR in a temporary folder
#   mw_base_root [ARCH]              # MW_TAR := the base root, with ARCH added to its dpkg
#   mw_root_in ROOT SECONDS COMMAND  # runs bash -c COMMAND in ROOT as root, bare environment,
#                                    # stopped after SECONDS
#   mw_root_leave ROOT               # ends every process in ROOT and undoes its mounts
#   mw_root_remove ROOT              # leaves ROOT and deletes it
#   mw_roots_cleanup                 # for an EXIT trap: leaves every root this shell entered
#                                    # and deletes the temporary ones
#
# The cache is ~/.cache/main_windows/roots/, each entry keyed by the release
# and a hash of everything that went into it. Results come in variables, not
# on stdout: a root made in a subshell would escape this shell's clean-up.

# shellcheck source=scripts/lib/apt-sources.sh
. "$(dirname "${BASH_SOURCE[0]}")/apt-sources.sh"

MW_ROOTS=${XDG_CACHE_HOME:-$HOME/.cache}/main_windows/roots
MW_ROOT_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
MW_ROOTS_ENTERED=()
MW_ROOTS_TEMPORARY=()
MW_ROOT=
MW_TAR=

mw_root_log() { echo "debian-root: $*" >&2; }

mw_root_hash() { sha256sum | cut -c1-12; }

# Runs COMMAND in ROOT; mounts /proc, /sys and /dev there first, once.
mw_root_in() {
  local root=$1 seconds=$2 command=$3
  mw_root_enter "$root"
  # timeout stops the whole process group: apt's and dpkg's children too.
  timeout --kill-after=10 "$seconds" chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive PATH="$MW_ROOT_PATH" /bin/bash -euo pipefail -c "$command" </dev/null
}

mw_root_enter() {
  local root=$1 entered
  for entered in "${MW_ROOTS_ENTERED[@]}"; do
    [ "$entered" = "$root" ] && return 0
  done
  MW_ROOTS_ENTERED+=("$root")
  # mktemp made it for root alone; in it, it is / for every user (apt's own too).
  chmod 755 "$root"
  # Name lookups in the root work as they do here, whatever changed since it was made.
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  mount --bind /proc "$root/proc"
  mount --bind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
}

mw_root_leave() {
  local root=$1 process pid left
  # Whatever is still running in it would hold the mounts.
  for process in /proc/[0-9]*; do
    if [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ]; then
      pid=${process#/proc/}
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    left=0
    for process in /proc/[0-9]*; do
      [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && left=1
    done
    [ "$left" -eq 0 ] && break
    sleep 0.2
  done
  umount -R "$root/dev" 2>/dev/null || true
  umount "$root/proc" 2>/dev/null || true
  umount "$root/sys" 2>/dev/null || true
  local kept=() entered
  for entered in "${MW_ROOTS_ENTERED[@]}"; do
    [ "$entered" != "$root" ] && kept+=("$entered")
  done
  MW_ROOTS_ENTERED=("${kept[@]}")
}

mw_root_remove() {
  local root=$1
  mw_root_leave "$root"
  if grep -q " $root/" /proc/mounts; then
    mw_root_log "$root still has mounts; left in place"
    return 1
  fi
  # A second guard: never follow a mount that should not be there.
  rm -rf --one-file-system "$root"
}

mw_roots_cleanup() {
  local root
  for root in "${MW_ROOTS_ENTERED[@]}"; do
    mw_root_leave "$root"
  done
  for root in "${MW_ROOTS_TEMPORARY[@]}"; do
    [ -d "$root" ] && mw_root_remove "$root"
  done
  MW_ROOTS_TEMPORARY=()
}

mw_root_unpack() {
  local tar=$1
  MW_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/main_windows-root.XXXXXX")
  MW_ROOTS_TEMPORARY+=("$MW_ROOT")
  tar -C "$MW_ROOT" -xf "$tar"
}

# A minbase root of this machine's release, its apt reading this machine's
# entries for the release; the package scripts it installs start no service.
mw_root_debootstrap() {
  local root=$1 release mirror log
  release=$(mw_release)
  mirror=$(mw_release_mirror)
  if [ -z "$release" ] || [ -z "$mirror" ]; then
    mw_root_log "found no release or no archive for it in this machine's apt configuration"
    return 1
  fi
  log=$MW_ROOTS/debootstrap-$release.log
  mw_root_log "making a $release base root with debootstrap from $mirror (a few minutes, once; log: $log)"
  if ! timeout --kill-after=10 1200 debootstrap --variant=minbase "$release" "$root" "$mirror" >"$log" 2>&1; then
    mw_root_log "debootstrap failed; the end of $log:"
    tail -n 20 "$log" >&2
    return 1
  fi
  # debootstrap's own one-line entry would duplicate the release's stanza.
  rm -f "$root/etc/apt/sources.list"
  mw_release_entries deb >"$root/etc/apt/sources.list.d/debian.sources"
  # Keys the entries name that the base system does not bring.
  local key
  sed -n 's/^Signed-By:[[:space:]]*//p' "$root/etc/apt/sources.list.d/debian.sources" | sort -u |
    while read -r key; do
      if [ -f "$key" ] && [ ! -e "$root$key" ]; then
        mkdir -p "$(dirname "$root$key")"
        cp "$key" "$root$key"
      fi
    done
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
}

# The cache path of the root NAME from PARENT and SETUP, without its ending.
mw_root_cache_path() {
  local name=$1 parent=$2 setup=$3 key
  if [ -z "$parent" ]; then
    # The base: the release, the archive's entries and the recipe itself.
    key=$({ mw_release; mw_release_entries deb; declare -f mw_root_debootstrap; echo "$setup"; } | mw_root_hash)
  else
    key=$({ basename "$parent"; echo "$setup"; } | mw_root_hash)
  fi
  echo "$MW_ROOTS/$(mw_release)-$name-$key"
}

# Makes the root NAME in the folder ROOT: unpacked from PARENT or made by
# debootstrap, then SETUP run in it, its downloaded packages deleted.
mw_root_make() {
  local root=$1 parent=$2 setup=$3
  if [ -z "$parent" ]; then
    mw_root_debootstrap "$root"
  else
    tar -C "$root" -xf "$parent"
  fi
  mw_root_in "$root" 1800 "$setup"
  mw_root_in "$root" 120 "apt-get clean"
  mw_root_leave "$root"
}

mw_root_tar() {
  local name=$1 parent=$2 setup=$3 tar lock
  tar=$(mw_root_cache_path "$name" "$parent" "$setup").tar
  mkdir -p "$MW_ROOTS"
  # Two runs at once make it one after the other; the second finds it made.
  exec {lock}>"$tar.lock"
  flock "$lock"
  if [ ! -f "$tar" ]; then
    local root
    root=$(mktemp -d "$MW_ROOTS/.make-$name.XXXXXX")
    MW_ROOTS_TEMPORARY+=("$root")
    mw_root_log "making the $name root once: $tar"
    mw_root_make "$root" "$parent" "$setup"
    # Written whole or not at all.
    tar -C "$root" -cf "$tar.part" .
    mv "$tar.part" "$tar"
    mw_root_remove "$root"
  fi
  exec {lock}>&-
  MW_TAR=$tar
}

# The mark of a whole root is written last, so a set-up that stopped halfway
# is started again from nothing.
mw_root_kept() {
  local name=$1 parent=$2 setup=$3 root lock
  root=$(mw_root_cache_path "$name" "$parent" "$setup")
  mkdir -p "$MW_ROOTS"
  exec {lock}>"$root.make.lock"
  flock "$lock"
  if [ ! -e "$root/.complete" ]; then
    if [ -d "$root" ]; then
      mw_root_remove "$root"
    fi
    mkdir -p "$root"
    mw_root_log "making the $name root once: $root"
    mw_root_make "$root" "$parent" "$setup"
    touch "$root/.complete"
  fi
  exec {lock}>&-
  MW_ROOT=$root
}

# The base system, up to date as a user's machine is. With ARCH, that
# architecture is added to its dpkg, and the ARCH twin of each of its shared
# libraries installed: an ARCH machine has its own, and packages of ARCH
# installed later find them there, as they would on it. (Without them, the
# first ARCH package brings them in and apt never takes them out again:
# libc6, for one, is a required package.)
mw_base_root() {
  local arch=${1:-}
  mw_root_tar base "" "apt-get update && apt-get dist-upgrade -y"
  if [ -n "$arch" ]; then
    mw_root_tar "base-$arch" "$MW_TAR" "$(declare -f mw_root_add_arch); mw_root_add_arch $arch"
  fi
}

# Run in the root.
mw_root_add_arch() {
  local arch=$1 native twins
  dpkg --add-architecture "$arch"
  apt-get update
  native=$(dpkg --print-architecture)
  # shellcheck disable=SC2016  # awk's own $1 and $2
  twins=$(dpkg-query -W -f='${Package}:${Architecture} ${Multi-Arch}\n' |
    awk -v native=":$native$" -v arch=":$arch" '$2 == "same" && $1 ~ native { sub(native, arch, $1); print $1 }')
  # shellcheck disable=SC2086  # one word a package
  apt-get install -y --no-install-recommends $twins
}
