#!/usr/bin/env bash
# piuparts on the amd64 packages: installed, upgraded from 1.0.0 (the last
# package CPack made, built once from its commit and served from a local
# repository in the base root) and purged, with nothing left behind.
#   prove --exec bash tests/debian/piuparts.t :: DEB...   (those of other architectures passed over)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
# shellcheck source=tests/debian/tap.sh
. tests/debian/tap.sh
# shellcheck source=scripts/lib/debian-roots.sh
. scripts/lib/debian-roots.sh
previous_commit=a399bca
previous=${XDG_CACHE_HOME:-$HOME/.cache}/main_windows/previous-$previous_commit-$(dpkg --print-architecture)
out=build/debian/piuparts
debs=()
for deb in "$@"; do
  case $deb in *_"$(dpkg --print-architecture)".deb) debs+=("$deb") ;; esac
done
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

exec {lock}>"$previous.lock"
timeout 1800 flock "$lock"
if [ ! -f "$previous/Packages" ]; then
  rm -rf "$previous.part"
  build_previous
fi
exec {lock}>&-
if grep -q '^Version: 1.0.0$' "$previous/Packages"; then
  tap_ok "1.0.0 built from $previous_commit, in a local repository"
else
  tap_not_ok "1.0.0 built from $previous_commit, in a local repository" "$(cat "$previous/Packages")"
fi

# shellcheck disable=SC2016  # $1 is the hook's own argument, the root
if ! mw_debian_root "piuparts-$(basename "$previous").tar.gz" --variant=minbase \
  --customize-hook='mkdir -p "$1/srv"' --customize-hook="copy-in $previous /srv" \
  --customize-hook="echo 'deb [trusted=yes] file:///srv/$(basename "$previous") ./' >\"\$1/etc/apt/sources.list.d/previous.list\"" >&2; then
  tap_not_ok "the base root for piuparts, with 1.0.0 in its sources"
  tap_done
  exit
fi
start=$SECONDS
if timeout 1800 piuparts --basetgz="$MW_TAR" --keep-sources-list --distribution="$(mw_release)" \
  --log-file="$out/piuparts.log" "${debs[@]}" >/dev/null 2>&1; then
  tap_ok "piuparts: install, upgrade from 1.0.0, purge ($((SECONDS - start)) s)"
else
  tap_not_ok "piuparts: install, upgrade from 1.0.0, purge" "$(grep -E '^[0-9:]+ (FAIL|ERROR)' "$out/piuparts.log" || tail -n 20 "$out/piuparts.log")"
fi
if grep -Eq 'Unpacking main-windows \([^)]*\) over \(1\.0\.0\)' "$out/piuparts.log"; then
  tap_ok "piuparts upgraded the repository's 1.0.0 to this package"
else
  tap_not_ok "piuparts upgraded the repository's 1.0.0 to this package" "no upgrade over 1.0.0 in $out/piuparts.log"
fi
tap_done
