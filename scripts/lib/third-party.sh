# shellcheck shell=bash
# Shared by the scripts that build SDL2, SDL2_image, SDL2_ttf and FreeType for
# another platform: Debian's own source packages of exactly the versions
# installed for the Linux build, fetched once, and built prefixes cached
# outside the build tree, keyed by what went into them.
#
#   . scripts/lib/third-party.sh
#   mw_fetch_sources            # unpacks the four source packages, once
#   mw_source_dir libsdl2       # where one of them is
#   mw_sources_key              # the four versions, for a cache key
#   mw_cached_prefix NAME KEY BUILD_FUNCTION

# shellcheck source=scripts/lib/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=scripts/lib/apt-sources.sh
. "$(dirname "${BASH_SOURCE[0]}")/apt-sources.sh"

# The Linux build's -dev packages; their source packages are what is built.
MW_DEV_PACKAGES=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfreetype-dev)
MW_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/main_windows

# "SOURCE VERSION" of each installed -dev package, one a line.
mw_installed_sources() {
  local package line
  for package in "${MW_DEV_PACKAGES[@]}"; do
    if ! line=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$package" 2>/dev/null) || [ -z "$line" ]; then
      echo "third-party: $package is not installed; scripts/install-deps installs it" >&2
      return 1
    fi
    echo "$line"
  done
}

# A fresh Debian machine lists only binary packages. Each configured entry of
# this release gets a source twin: same addresses, suites, components and keys.
mw_enable_deb_src() {
  local twin=/etc/apt/sources.list.d/main_windows-deb-src.sources
  local entries
  # The machine's own release, whatever release a package is built for.
  entries=$(MW_RELEASE='' mw_release_entries deb-src)
  [ -n "$entries" ] || return 0
  # Done once the twins are there and apt has read them: an update that
  # failed or was stopped after the twins were written is made again.
  if [ -e "$twin" ] && [ "$(cat "$twin")" = "$entries" ] && compgen -G '/var/lib/apt/lists/*_Sources*' >/dev/null; then
    return 0
  fi
  echo "third-party: adding the source twins of the configured package entries" >&2
  printf '%s\n' "$entries" | mw_sudo tee "$twin" >/dev/null
  mw_apt update >&2
}

# Unpacks the source packages of the installed versions under the cache, each
# once. Each one's folder moves into place whole or not at all, so a fetch
# that stops halfway leaves nothing that a later one would take for done.
mw_fetch_sources() (
  mkdir -p "$MW_CACHE/sources"
  # Two runs at once fetch one after the other; the second finds it done.
  exec {lock}>"$MW_CACHE/sources/.lock"
  flock "$lock"
  wanted=()
  while read -r source version; do
    [ -d "$MW_CACHE/sources/$source-$version" ] || wanted+=("$source=$version")
  done < <(mw_installed_sources)
  [ ${#wanted[@]} -eq 0 ] && exit 0
  mw_enable_deb_src
  # Fetched where apt's own unprivileged user may write, when it can reach
  # the folder at all, then copied in; otherwise apt fetches as root.
  fetch=$(mktemp -d)
  trap 'rm -rf "$fetch"' EXIT
  if [ "$(id -u)" -eq 0 ] && id -u _apt >/dev/null 2>&1; then
    chown _apt "$fetch"
    runuser -u _apt -- test -w "$fetch" 2>/dev/null || chown root "$fetch"
  fi
  echo "third-party: fetching the sources of ${wanted[*]}" >&2
  if ! (cd "$fetch" && apt-get -q source --only-source "${wanted[@]}" >&2); then
    echo "third-party: apt cannot fetch the sources of the installed versions; bring the" >&2
    echo "third-party: installed packages up to date (apt-get upgrade) and try again" >&2
    exit 1
  fi
  for entry in "${wanted[@]}"; do
    source=${entry%%=*}
    version=${entry#*=}
    upstream=${version#*:}
    upstream=${upstream%-*}
    part=$MW_CACHE/sources/.part-$source
    rm -rf "$part"
    cp -a "$fetch/$source-$upstream" "$part"
    mv "$part" "$MW_CACHE/sources/$source-$version"
  done
)

# The unpacked source folder of the installed version of PACKAGE.
mw_source_dir() {
  local source version
  while read -r source version; do
    if [ "$source" = "$1" ]; then
      echo "$MW_CACHE/sources/$source-$version"
      return 0
    fi
  done < <(mw_installed_sources)
  return 1
}

# The versions of the four source packages, as one word.
mw_sources_key() {
  mw_installed_sources | tr ' ' '-' | paste -sd_
}

# Prints the prefix NAME built for KEY, building it first with BUILD_FUNCTION
# PREFIX when the cache has no whole one. The mark of a whole prefix is written
# last, so a build that stopped halfway is started again from nothing; a lock
# keeps two runs from building the same prefix at once.
mw_cached_prefix() {
  local name=$1 key=$2 build=$3
  local prefix="$MW_CACHE/$name-$key"
  mkdir -p "$MW_CACHE"
  exec {lock}>"$MW_CACHE/.$name.lock"
  flock "$lock"
  if [ ! -e "$prefix/.complete" ]; then
    rm -rf "$prefix"
    mkdir -p "$prefix"
    "$build" "$prefix" >&2
    touch "$prefix/.complete"
  fi
  exec {lock}>&-
  echo "$prefix"
}
