# Shared by the scripts that build SDL2, SDL2_image, SDL2_ttf and FreeType for
# another platform: Debian's own source packages, fetched once, and built
# prefixes cached outside the build tree, keyed by what went into them.
#
#   . scripts/lib/third-party.sh
#   mw_fetch_sources            # unpacks the four source packages, once
#   mw_source_dir libsdl2       # where one of them is
#   mw_sources_key              # the four versions, for a cache key
#   mw_cached_prefix NAME KEY BUILD_FUNCTION

# shellcheck source=scripts/lib/apt-sources.sh
. "$(dirname "${BASH_SOURCE[0]}")/apt-sources.sh"

MW_PACKAGES=(libsdl2 libsdl2-image libsdl2-ttf freetype)
MW_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/main_windows

mw_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# A fresh Debian machine lists only binary packages. Each configured entry of
# this release gets a source twin: same addresses, suites, components and keys.
mw_enable_deb_src() {
  local twin=/etc/apt/sources.list.d/main_windows-deb-src.sources
  local entries
  entries=$(mw_release_entries deb-src)
  [ -n "$entries" ] || return 0
  if [ -e "$twin" ] && [ "$(cat "$twin")" = "$entries" ]; then return 0; fi
  echo "third-party: adding the source twins of the configured package entries" >&2
  printf '%s\n' "$entries" | mw_sudo tee "$twin" >/dev/null
  # Not on stdout: the scripts that source this print a prefix there.
  mw_sudo apt-get -o DPkg::Lock::Timeout=900 update >&2
}

# Unpacks the four source packages under the cache, once per version.
mw_fetch_sources() {
  local have=1 package
  for package in "${MW_PACKAGES[@]}"; do
    [ -n "$(mw_source_dir "$package" 2>/dev/null)" ] || have=0
  done
  [ "$have" -eq 1 ] && return 0
  mw_enable_deb_src
  local tmp
  mkdir -p "$MW_CACHE/sources"
  tmp=$(mktemp -d "$MW_CACHE/sources/.fetch.XXXXXX")
  (cd "$tmp" && apt-get source --only-source "${MW_PACKAGES[@]}" >&2)
  # Each package's folder moves into place whole, or not at all.
  for package in "${MW_PACKAGES[@]}"; do
    local dsc version upstream
    dsc=$(ls "$tmp/$package"_*.dsc)
    version=$(basename "$dsc" .dsc)
    version=${version#*_}
    upstream=${version#*:}
    upstream=${upstream%-*}
    rm -rf "$MW_CACHE/sources/$package-$version"
    mv "$tmp/$package-$upstream" "$MW_CACHE/sources/$package-$version"
  done
  rm -rf "$tmp"
}

# The unpacked source folder of PACKAGE; fails when it has not been fetched.
mw_source_dir() {
  local dir
  dir=$(find "$MW_CACHE/sources" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" 2>/dev/null | sort -V | tail -n 1)
  [ -n "$dir" ] && echo "$dir"
}

# The versions of the four source packages, as one word.
mw_sources_key() {
  local package key=""
  for package in "${MW_PACKAGES[@]}"; do
    key+="${key:+_}$(basename "$(mw_source_dir "$package")")"
  done
  echo "$key"
}

# Prints the prefix NAME built for KEY, building it first with BUILD_FUNCTION
# PREFIX when the cache has no whole one. The mark of a whole prefix is written
# last, so a build that stopped halfway is started again from nothing.
mw_cached_prefix() {
  local name=$1 key=$2 build=$3
  local prefix="$MW_CACHE/$name-$key"
  if [ ! -e "$prefix/.complete" ]; then
    rm -rf "$prefix"
    mkdir -p "$prefix"
    "$build" "$prefix" >&2
    touch "$prefix/.complete"
  fi
  echo "$prefix"
}
