#!/usr/bin/env bash
# piuparts on the amd64 packages, in a root of their release: installed,
# upgraded from the previous build and purged, with nothing left behind. The
# previous build is, for Debian 12, 1.0.0, the last package CPack made (built
# once from its commit, on a Debian 12 machine alone: on another, 12's package
# is installed and purged with no upgrade); for 13, 12's build; for testing,
# 13's: an upgrade from one release to the next takes the next one's
# package. It is served
# from a local repository, bind-mounted into piuparts' chroots.
#   prove --exec bash tests/debian/piuparts.t :: DEB...   (those of other architectures passed over)
# MW_RELEASE names the release (this machine's when unset); the previous
# release's package must have been built (scripts/package-linux --release).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
# shellcheck source=tests/debian/tap.sh
. tests/debian/tap.sh
# shellcheck source=scripts/lib/debian-roots.sh
. scripts/lib/debian-roots.sh
release=$(mw_release)
previous_commit=a399bca
previous=${XDG_CACHE_HOME:-$HOME/.cache}/main_windows/previous-$previous_commit-$(dpkg --print-architecture)
out=$(pwd)/build/debian/$release/piuparts
debs=()
for deb in "$@"; do
  case $deb in *_"$(dpkg --print-architecture)".deb) debs+=("$deb") ;; esac
done
rm -rf "$out"
mkdir -p "$out"

# 1.0.0 as its own commit made it: its deb preset and CPack, with Debian's flags.
previous_work=
trap 'rm -rf "$previous_work"' EXIT
build_previous() {
  local work
  work=$(mktemp -d)
  # A failed build ends the test (and prove says so); its tree goes with it.
  previous_work=$work
  git archive "$previous_commit" | tar -C "$work" -xf -
  (
    cd "$work"
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    MW_DEB_CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    MW_DEB_LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
    export MW_DEB_CXXFLAGS MW_DEB_LDFLAGS
    timeout 300 cmake --preset deb
    timeout 600 cmake --build --preset deb
    cd build/linux-amd64 && timeout 300 cpack -G DEB
  ) >"$out/previous-build.log" 2>&1
  mkdir -p "$previous.part"
  cp "$work"/build/linux-amd64/*.deb "$previous.part/"
  (cd "$previous.part" && dpkg-scanpackages . >Packages 2>/dev/null)
  rm -rf "$work"
  mv "$previous.part" "$previous"
}

case $release in
  bookworm) before='' ;;
  trixie) before=bookworm ;;
  *) before=trixie ;;
esac
repository=$out/previous
mkdir -p "$repository"
if [ -z "$before" ] && [ "$(mw_machine_release)" != bookworm ]; then
  # 1.0.0 is a CPack build of the machine's own: made on a later release,
  # it would depend on that release's libraries.
  tap_skip "1.0.0 built from $previous_commit" "1.0.0 is built on Debian 12 machines alone"
  from=
elif [ -z "$before" ]; then
  exec {lock}>"$previous.lock"
  timeout 1800 flock "$lock"
  if [ ! -f "$previous/Packages" ]; then
    rm -rf "$previous.part"
    build_previous
  fi
  exec {lock}>&-
  cp "$previous"/*.deb "$repository/"
  from=1.0.0
  if grep -q '^Version: 1.0.0$' "$previous/Packages"; then
    tap_ok "1.0.0 built from $previous_commit"
  else
    tap_not_ok "1.0.0 built from $previous_commit" "$(cat "$previous/Packages")"
  fi
else
  cp build/debian/"$before"/amd64/main-windows_*_amd64.deb "$repository/" 2>/dev/null || true
  from=$(dpkg-deb -f "$repository"/main-windows_*.deb Version 2>/dev/null) || from=
  if [ -n "$from" ]; then
    tap_ok "$release: the previous release's build, $from"
  else
    tap_not_ok "$release: the previous release's build" "none in build/debian/$before/amd64: scripts/package-linux --release $before amd64"
  fi
fi
(cd "$repository" && dpkg-scanpackages . >Packages 2>/dev/null)

# The base root names the repository; piuparts bind-mounts it at the same path.
if ! mw_debian_root "piuparts.tar.gz" --variant=minbase \
  --customize-hook="echo 'deb [trusted=yes] file://$repository ./' >\"\$1/etc/apt/sources.list.d/previous.list\"" >&2; then
  tap_not_ok "$release: the base root for piuparts, with the previous build in its sources"
  tap_done
  exit
fi
start=$SECONDS
# This machine's piuparts is 12's; from 13 on, debconf leaves its own
# temporary folder behind after any install, which 13's piuparts knows.
steps="install, upgrade from $from, purge"
[ -n "$from" ] || steps="install, purge"
if timeout 1800 piuparts --basetgz="$MW_TAR" --keep-sources-list --distribution="$release" \
  --ignore=/var/cache/debconf/tmp.ci/ --bindmount="$repository" --log-file="$out/piuparts.log" "${debs[@]}" >/dev/null 2>&1; then
  tap_ok "$release: piuparts: $steps ($((SECONDS - start)) s)"
else
  tap_not_ok "$release: piuparts: $steps" "$(grep -E '^[0-9:]+ (FAIL|ERROR)' "$out/piuparts.log" || tail -n 20 "$out/piuparts.log")"
fi
if [ -z "$from" ]; then
  tap_skip "$release: piuparts upgraded the previous build to this package" "no previous build here"
elif grep -Eq "Unpacking main-windows \\([^)]*\\) over \\(${from//./\\.}\\)" "$out/piuparts.log"; then
  tap_ok "$release: piuparts upgraded the repository's $from to this package"
else
  tap_not_ok "$release: piuparts upgraded the repository's $from to this package" "no upgrade over $from in $out/piuparts.log"
fi
tap_done
