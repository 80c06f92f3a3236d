#!/usr/bin/env bash
# A packager's plain recipe, `cmake -S . -B b && cmake --build b && cmake
# --install b --prefix P`, in a root that has the compiler and the package's
# Build-Depends (debian/control) and nothing else: no GoogleTest, no Google
# Benchmark. The root is made by mmdebstrap once and cached.
#   prove --exec bash tests/debian/plain-cmake.t
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
# shellcheck source=tests/debian/tap.sh
. tests/debian/tap.sh
# shellcheck source=scripts/lib/debian-roots.sh
. scripts/lib/debian-roots.sh
out=$(pwd)/build/debian/plain-cmake
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT

# The Build-Depends, less debhelper: what the plain recipe itself needs.
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control | sed 's/^Build-Depends://; /^[A-Z]/d' |
  tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^debhelper' | grep . | paste -sd, -)
if ! mw_debian_root plain-cmake.tar --variant=buildd --include="$build_depends"; then
  tap_not_ok "a root with only the Build-Depends ($build_depends)"
  tap_done
  exit
fi
mkdir -p "$work/root"
tar -C "$work/root" -xf "$MW_TAR"
recipe='cmake -S /src -B /tmp/b && cmake --build /tmp/b && cmake --install /tmp/b --prefix /tmp/P'
if timeout 900 bwrap --bind "$work/root" / --ro-bind "$(pwd)" /src --proc /proc --dev /dev --tmpfs /tmp \
  --bind "$out" /out --unshare-pid --die-with-parent --clearenv --setenv PATH /usr/bin:/bin --setenv HOME /root --setenv CMAKE_BUILD_PARALLEL_LEVEL "$(nproc)" \
  /bin/sh -c "$recipe && cd /tmp/P && find . -type f | sort >/out/installed" >"$out/build.log" 2>&1; then
  tap_ok "the plain recipe builds and installs with $build_depends alone"
else
  tap_not_ok "the plain recipe builds and installs with $build_depends alone" "$(tail -n 20 "$out/build.log")"
fi
for file in ./bin/main_windows ./share/main_windows/data/pf_ronda_seven.ttf ./share/main_windows/data/SDL_logo.png \
  ./share/applications/main_windows.desktop ./share/man/man1/main_windows.1.gz; do
  if grep -qxF "$file" "$out/installed" 2>/dev/null; then tap_ok "installed: $file"; else tap_not_ok "installed: $file"; fi
done
tap_done
