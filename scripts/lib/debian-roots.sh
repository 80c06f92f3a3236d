# shellcheck shell=bash
# Debian roots as tarballs, made by mmdebstrap in its unshare mode from the
# entries this machine's apt has for its release, and the source package the
# Debian tools build from.
#
#   . scripts/lib/debian-roots.sh
#   mw_debian_root FILE OPTION...  # MW_TAR := the root `mmdebstrap OPTION...` makes, cached as
#                                  # ~/.cache/main_windows/roots/<release>-<key>-FILE, where
#                                  # the key hashes the release, its entries and the options
#   mw_sbuild_chroot TAR           # MW_SBUILD := sbuild's options to build in the root TAR
#   mw_debian_source DIR           # MW_DSC := the source package of this tree, made in DIR
#
# Results come in variables, not on stdout, so that the log stays on stderr.

# shellcheck source=scripts/lib/apt-sources.sh
. "$(dirname "${BASH_SOURCE[0]}")/apt-sources.sh"

MW_ROOTS=${XDG_CACHE_HOME:-$HOME/.cache}/main_windows/roots
MW_TAR=
MW_DSC=
MW_SBUILD=()

mw_debian_root() {
  local file=$1 release entries key tar lock
  shift
  release=$(mw_release)
  entries=$(mw_release_entries deb)
  [ -n "$entries" ] || { echo "debian-roots: no entries for $release in this machine's apt" >&2; return 1; }
  key=$({ echo "$release"; echo "$entries"; printf '%s\n' "$@"; } | sha256sum | cut -c1-12)
  tar=$MW_ROOTS/$release-$key-$file
  mkdir -p "$MW_ROOTS"
  # Two runs at once make it one after the other; the second finds it made.
  exec {lock}>"$tar.lock"
  timeout 1800 flock "$lock"
  if [ ! -f "$tar" ]; then
    echo "debian-roots: making $tar once with mmdebstrap" >&2
    local sources part
    sources=$(mktemp --suffix=.sources)
    echo "$entries" >"$sources"
    # mmdebstrap picks the compression from the name, so the partial file keeps it.
    part=$(dirname "$tar")/.part-$(basename "$tar")
    if ! timeout 1200 mmdebstrap --mode=unshare "$@" "$release" "$part" "$sources" >&2; then
      rm -f "$sources" "$part"
      exec {lock}>&-
      return 1
    fi
    rm -f "$sources"
    mv "$part" "$tar"
  fi
  exec {lock}>&-
  # shellcheck disable=SC2034  # the caller's result
  MW_TAR=$tar
}

# sbuild's unshare mode, which needs a subordinate id range for root; but it
# makes a user namespace, which the kernel refuses inside a chroot (CI's fresh
# root is one), and there sbuild takes the same tarball through schroot.
mw_sbuild_chroot() {
  local tar=$1 name
  if [ "$(stat -c %d:%i /)" = "$(stat -c %d:%i /proc/1/root/. 2>/dev/null)" ]; then
    if ! grep -q '^root:' /etc/subuid 2>/dev/null || ! grep -q '^root:' /etc/subgid 2>/dev/null; then
      echo "debian-roots: giving root the subordinate ids 100000-165535 for sbuild's unshare mode" >&2
      usermod --add-subuids 100000-165535 --add-subgids 100000-165535 root
    fi
    MW_SBUILD=(--chroot-mode=unshare --chroot="$tar")
    return
  fi
  name=main-windows-$(basename "$tar" .tar)
  echo "debian-roots: in a chroot: sbuild in its schroot mode, with $name" >&2
  printf '[%s]\ntype=file\nfile=%s\nprofile=sbuild\ngroups=root\nroot-groups=root\n' "$name" "$tar" \
    >"/etc/schroot/chroot.d/$name"
  # shellcheck disable=SC2034  # the caller's result
  MW_SBUILD=(--chroot-mode=schroot --chroot="$name")
}

# The tree's files (no build output, no clone's history, no node modules),
# every time set to the changelog's, so that the same tree gives the same
# source package and the same .deb files wherever and whenever it was
# checked out.
mw_debian_source() {
  local dir=$1 project version epoch
  project=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  version=$(dpkg-parsechangelog -l "$project/debian/changelog" -S Version)
  epoch=$(dpkg-parsechangelog -l "$project/debian/changelog" -S Timestamp)
  rm -rf "$dir"
  mkdir -p "$dir/main-windows-$version"
  tar -C "$project" --exclude='./build*' --exclude=./.git --exclude=./tests/web/node_modules -cf - . |
    tar -C "$dir/main-windows-$version" -xf -
  find "$dir/main-windows-$version" -exec touch -h -d "@$epoch" {} +
  (cd "$dir" && dpkg-source -b "main-windows-$version" >&2)
  # shellcheck disable=SC2034  # the caller's result
  MW_DSC=$dir/main-windows_$version.dsc
}
