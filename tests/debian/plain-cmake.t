#!/usr/bin/env bash
# A packager's plain recipe, `cmake -S . -B b && cmake --build b && cmake
# --install b --prefix P`, in a fresh root that has the compiler and the
# package's Build-Depends (debian/control) and nothing else: no GoogleTest,
# no Google Benchmark. It runs in mmdebstrap's last hook, in the root's own
# namespaces.
#   prove --exec bash tests/debian/plain-cmake.t
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
# shellcheck source=tests/debian/tap.sh
. tests/debian/tap.sh
# shellcheck source=scripts/lib/debian-roots.sh
. scripts/lib/debian-roots.sh
out=$(pwd)/build/debian/$(mw_release)/plain-cmake
rm -rf "$out"
mkdir -p "$out"
sources=$(mktemp --suffix=.sources)
trap 'rm -f "$sources"' EXIT
mw_release_entries deb >"$sources"

# The Build-Depends, less debhelper and those of the upstream tests (the
# nocheck profile's): what the plain recipe itself needs.
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control | sed 's/^Build-Depends://; /^[A-Z]/d' |
  tr ',' '\n' | grep -v '<!nocheck>' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^debhelper' | grep . | paste -sd, -)
recipe='cd /src && cmake -S . -B b && cmake --build b && cmake --install b --prefix /tmp/P'
# shellcheck disable=SC2016  # $1 is the hook's own argument, the root
if timeout 1200 mmdebstrap --mode=unshare --variant=buildd --include="$build_depends" \
  --customize-hook='mkdir "$1/src"' \
  --customize-hook="tar -C $(pwd) --exclude='./build*' --exclude=./.git --exclude=./tests/web/node_modules -cf - . | tar -C \"\$1/src\" -xf -" \
  --customize-hook="chroot \"\$1\" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root CMAKE_BUILD_PARALLEL_LEVEL=${MW_JOBS:-$(nproc)} /bin/sh -c '$recipe'" \
  --customize-hook="cd \"\$1/tmp/P\" && find . -type f | sort >$out/installed" \
  "$(mw_release)" /dev/null "$sources" >"$out/build.log" 2>&1; then
  tap_ok "the plain recipe builds and installs with $build_depends alone"
else
  tap_not_ok "the plain recipe builds and installs with $build_depends alone" "$(grep -v '^I:' "$out/build.log" | tail -n 20)"
fi
# shellcheck source=scripts/lib/common.sh
. scripts/lib/common.sh
for file in ./bin/main_windows "./share/main_windows/data/$(mw_look font_file)" "./share/main_windows/data/$(mw_look logo_file)" \
  ./share/applications/example.c_seed_eb521db2.main_windows.desktop ./share/metainfo/example.c_seed_eb521db2.main_windows.metainfo.xml ./share/man/man1/main_windows.1.gz; do
  if grep -qxF "$file" "$out/installed" 2>/dev/null; then tap_ok "installed: $file"; else tap_not_ok "installed: $file"; fi
done
tap_done
