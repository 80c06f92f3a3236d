# shellcheck shell=bash
# Debian roots as tarballs, made by mmdebstrap in its unshare mode from the
# entries this machine's apt has for its release (renamed for the release
# built for, MW_RELEASE: see apt-sources.sh), and the source package the
# Debian tools build from.
#
#   . scripts/lib/debian-roots.sh
#   mw_debian_root FILE OPTION...  # MW_TAR := the root `mmdebstrap OPTION...` makes, cached as
#                                  # ~/.cache/main_windows/roots/<release>-<key>-FILE, where
#                                  # the key hashes the release, its entries and the options
#   mw_sbuild_chroot TAR           # MW_SBUILD := sbuild's options to build in the root TAR
#   mw_debian_source DIR           # MW_DSC := the source package of this tree for the release, made in DIR
#
# Results come in variables, not on stdout, so that the log stays on stderr.

# shellcheck source=scripts/lib/apt-sources.sh
. "$(dirname "${BASH_SOURCE[0]}")/apt-sources.sh"

MW_ROOTS=${XDG_CACHE_HOME:-$HOME/.cache}/main_windows/roots
MW_TAR=
MW_DSC=
MW_SBUILD=()

mw_debian_root() {
  local file=$1 release entries key tar lock option
  shift
  release=$(mw_release)
  entries=$(mw_release_entries deb)
  [ -n "$entries" ] || { echo "debian-roots: no entries for $(mw_machine_release) in this machine's apt" >&2; return 1; }
  # The apt options the release needs stay in the root (its apt.conf.d),
  # for sbuild's, autopkgtest's and piuparts' own apt runs in it.
  while read -r option; do
    [ -z "$option" ] || set -- "$@" --aptopt="$option"
  done <<<"$(mw_release_aptopts)"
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

# A tar stream of the tree at PROJECT as git would commit it: its tracked
# and new files, less what .gitignore names (builds, the node_modules of the
# web tests and the worker). Without git, .gitignore's lines as tar patterns,
# which serve the plain ones it holds: a name, or a path from the top.
mw_tree_tar() {
  local project=$1 file pattern excludes=(--exclude=./.git)
  if git -C "$project" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$project" ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
      # A tracked file deleted in the tree is not in it.
      if [ -e "$project/$file" ] || [ -L "$project/$file" ]; then printf '%s\0' "$file"; fi
    done | tar -C "$project" --null --no-recursion -T - -cf -
    return
  fi
  while IFS= read -r pattern || [ -n "$pattern" ]; do
    if [ -z "$pattern" ] || [[ $pattern == '#'* ]]; then continue; fi
    pattern=${pattern%/}
    [[ $pattern != /* ]] || pattern=.$pattern
    excludes+=("--exclude=$pattern")
  done <"$project/.gitignore"
  tar -C "$project" "${excludes[@]}" -cf - .
}

# The tree's files (no build output, no clone's history, no node modules),
# every time set to the changelog's, so that the same tree gives the same
# source package and the same .deb files wherever and whenever it was
# checked out.
#
# debian/changelog holds the base version, for unstable (and so testing). For
# a stable release an entry of its own goes on top of it in the source
# package: the version with the release's suffix (1.1.0~deb12u1), the
# release's name, the base entry's author and its date and a second (a new
# entry must be newer), so that every build of one tree for one release is
# the same, and SOURCE_DATE_EPOCH with it. A
# new source version rather than sbuild's --append-to-version: that one dates
# its entry at build time and leaves the .dsc at the base version, so the
# source package, reprotest's builds and autopkgtest would each see another.
mw_debian_source() {
  local dir=$1 project base suffix version epoch tree
  project=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  base=$(dpkg-parsechangelog -l "$project/debian/changelog" -S Version)
  suffix=$(mw_release_suffix) || return 1
  version=$base$suffix
  epoch=$(dpkg-parsechangelog -l "$project/debian/changelog" -S Timestamp)
  [ -z "$suffix" ] || epoch=$((epoch + 1))
  tree=$dir/main-windows-$version
  rm -rf "$dir"
  mkdir -p "$tree"
  mw_tree_tar "$project" | tar -C "$tree" -xf -
  if [ -n "$suffix" ]; then
    {
      printf 'main-windows (%s) %s; urgency=medium\n\n' "$version" "$(mw_release)"
      printf '  * Built for Debian %s.\n\n' "$(mw_release)"
      printf ' -- %s  %s\n\n' "$(dpkg-parsechangelog -l "$project/debian/changelog" -S Maintainer)" \
        "$(LC_ALL=C date -u -R -d "@$epoch")"
      cat "$project/debian/changelog"
    } >"$tree/debian/changelog"
  fi
  mw_release_overrides "$tree"
  find "$tree" -exec touch -h -d "@$epoch" {} +
  (cd "$dir" && dpkg-source -b "main-windows-$version" >&2)
  # shellcheck disable=SC2034  # the caller's result
  MW_DSC=$dir/main-windows_$version.dsc
}

# What one release alone needs in the source package made for it, chosen
# here as the version's suffix is: the Standards-Version and debhelper
# compat its lintian asks for where the package meets them, fields its tools
# do not yet take as given, and lintian overrides, each with its reason in
# the override file, where a tag is only about that release's tools.
mw_release_overrides() {
  local tree=$1
  case $(mw_release) in
    bookworm | trixie)
      # Their lintian still asks for the field that testing's dpkg takes as
      # given (optional).
      sed -i 's/^Section:.*/&\nPriority: optional/' "$tree/debian/control"
      ;;&
    bookworm)
      # Debian 12's dpkg still builds as root unless told (13's does not).
      sed -i 's/^Standards-Version:.*/&\nRules-Requires-Root: no/' "$tree/debian/control"
      # Debian 12's lintian knows policy up to 4.6.2, which the package meets
      # (it follows 4.7.2, the newest stable release's): declared as such there.
      sed -i 's/^Standards-Version:.*/Standards-Version: 4.6.2/' "$tree/debian/control"
      ;;
    "$mw_testing")
      # Compat 14 is stable in testing's debhelper alone (12's and 13's
      # have it as experimental): testing's build declares it.
      sed -i 's/debhelper-compat (= 13)/debhelper-compat (= 14)/' "$tree/debian/control"
      {
        echo '# The package is checked against policy up to 4.7.2, the newest stable'
        echo "# release's (Debian 13); declaring testing's newer version would claim"
        echo '# upgrading checklists not yet gone through, which testing alone has.'
        echo 'main-windows source: out-of-date-standards-version 4.7.2 *'
      } >>"$tree/debian/source/lintian-overrides"
      ;;
  esac
}
