# shellcheck shell=bash
# Shared by the scripts that build SDL2, SDL2_image, SDL2_ttf and FreeType for
# another platform: Debian's own source packages of exactly the versions
# installed for the Linux build, fetched once, and built prefixes cached
# outside the build tree, keyed by what went into them.
#
#   . scripts/lib/third-party.sh
#   mw_fetch_sources            # unpacks the four source packages, once
#   mw_source_dir libsdl2       # where one of them is
#   mw_sources_key              # the four versions built, for a cache key
#   mw_cached_prefix NAME KEY BUILD_FUNCTION
#
# An archive may list a version's source and not serve its files (Debian 13's
# freetype 2.13.3+dfsg-1+deb13u2 here). Then the newest source of the same
# upstream version that it does serve is built instead, and every run says so.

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

# The version built in place of the installed VERSION of SOURCE, when the
# archive did not serve that one's source, is kept in this file.
mw_instead_file() {
  echo "$MW_CACHE/sources/$1-$2.instead"
}

# "SOURCE VERSION" of each source package as it is built: the installed
# version, or the one fetched in its place.
mw_built_sources() {
  local source version instead
  while read -r source version; do
    instead=$(mw_instead_file "$source" "$version")
    if [ -f "$instead" ]; then
      echo "$source $(cat "$instead")"
    else
      echo "$source $version"
    fi
  done < <(mw_installed_sources)
}

# The versions of SOURCE the archive lists with the same upstream version as
# VERSION (epoch included), other than VERSION itself, newest first.
mw_same_upstream_versions() {
  local source=$1 version=$2 candidate i j
  local -a found=()
  while read -r candidate; do
    [ "$candidate" != "$version" ] && [ "${candidate%-*}" = "${version%-*}" ] && found+=("$candidate")
  done < <(apt-cache showsrc --only-source "$source" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
  for ((i = 0; i < ${#found[@]}; i++)); do
    for ((j = i + 1; j < ${#found[@]}; j++)); do
      if dpkg --compare-versions "${found[j]}" gt "${found[i]}"; then
        candidate=${found[i]} found[i]=${found[j]} found[j]=$candidate
      fi
    done
  done
  [ ${#found[@]} -eq 0 ] || printf '%s\n' "${found[@]}"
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
    instead=$(mw_instead_file "$source" "$version")
    built=$version
    [ ! -f "$instead" ] || built=$(cat "$instead")
    [ -d "$MW_CACHE/sources/$source-$built" ] || wanted+=("$source=$version")
  done < <(mw_installed_sources)
  if [ ${#wanted[@]} -gt 0 ]; then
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
    for entry in "${wanted[@]}"; do
      source=${entry%%=*}
      version=${entry#*=}
      fetched=
      # shellcheck disable=SC2046  # versions are single words
      for candidate in "$version" $(mw_same_upstream_versions "$source" "$version"); do
        upstream=${candidate#*:}
        upstream=${upstream%-*}
        rm -rf "${fetch:?}/$source-$upstream"
        if (cd "$fetch" && apt-get -q source --only-source "$source=$candidate" >&2); then
          fetched=$candidate
          break
        fi
      done
      if [ -z "$fetched" ]; then
        echo "third-party: apt cannot fetch the source of $source $version, the installed version, nor of" >&2
        echo "third-party: another of its upstream version; bring the installed packages up to date" >&2
        echo "third-party: (apt-get upgrade) and try again" >&2
        exit 1
      fi
      part=$MW_CACHE/sources/.part-$source
      rm -rf "$part"
      cp -a "$fetch/$source-$upstream" "$part"
      rm -rf "$MW_CACHE/sources/$source-$fetched"
      mv "$part" "$MW_CACHE/sources/$source-$fetched"
      instead=$(mw_instead_file "$source" "$version")
      if [ "$fetched" = "$version" ]; then
        rm -f "$instead"
      else
        echo "$fetched" >"$instead.part"
        mv "$instead.part" "$instead"
      fi
    done
  fi
  # Said on every run, not only the one that fetched it.
  while read -r source version; do
    instead=$(mw_instead_file "$source" "$version")
    if [ -f "$instead" ]; then
      echo "third-party: building $source $(cat "$instead") in place of the installed $version, whose source the archive does not serve" >&2
    fi
  done < <(mw_installed_sources)
)

# The unpacked source folder of PACKAGE, as it is built.
mw_source_dir() {
  local source version
  while read -r source version; do
    if [ "$source" = "$1" ]; then
      echo "$MW_CACHE/sources/$source-$version"
      return 0
    fi
  done < <(mw_built_sources)
  return 1
}

# The versions of the four source packages built, as one word.
mw_sources_key() {
  mw_built_sources | tr ' ' '-' | paste -sd_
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
