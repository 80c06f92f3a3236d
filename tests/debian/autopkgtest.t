#!/usr/bin/env bash
# Debian's as-installed tests (debian/tests/) on the amd64 package, run by
# autopkgtest in a fresh root of the package's release: the program as a
# user starts it, its frame, Escape, and one line without a display; the
# AppStream listing validated by the release's own appstreamcli, which the
# root holds from the start.
#   tests/debian/autopkgtest.t DEB...   (amd64's main-windows alone is taken)
# MW_RELEASE names the release (this machine's when unset); the source
# package is scripts/package-linux's for it. Inside a chroot, where the
# kernel allows no user namespace, autopkgtest takes the same root through
# schroot instead of its unshare backend.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
# shellcheck source=tests/debian/tap.sh
. tests/debian/tap.sh
# shellcheck source=scripts/lib/debian-roots.sh
. scripts/lib/debian-roots.sh
release=$(mw_release)
out=$(pwd)/build/debian/$release/autopkgtest
deb=
for candidate in "$@"; do
  case $(basename "$candidate") in main-windows_*_"$(dpkg --print-architecture)".deb) deb=$candidate ;; esac
done
dsc=$(ls build/debian/"$release"/source/*.dsc)
rm -rf "$out"
mkdir -p "$out"

if ! mw_debian_root autopkgtest.tar --variant=apt --include=apt-utils,appstream --skip=cleanup/apt/lists >&2; then
  tap_not_ok "$release: autopkgtest's root"
  tap_done
  exit
fi
mw_sbuild_chroot "$MW_TAR"
if [ "${MW_SBUILD[0]}" = --chroot-mode=unshare ]; then
  virt=(unshare --tarball "$MW_TAR" --release "$release")
else
  virt=(schroot "${MW_SBUILD[1]#--chroot=}")
fi
run_autopkgtest() {
  timeout 1800 autopkgtest --output-dir="$out/output" "$deb" "$dsc" -- "${virt[@]}" >"$out/autopkgtest.log" 2>&1
}
start=$SECONDS
status=0
run_autopkgtest || status=$?
# Status 16 is a testbed failure, before any test ran. autopkgtest's schroot
# backend gives its first command in the session 5 s, which a loaded machine
# can miss; that, and only that, is tried once more.
if [ "$status" -eq 16 ]; then
  mv "$out/autopkgtest.log" "$out/autopkgtest-testbed-failure.log"
  rm -rf "$out/output"
  echo "# $release: autopkgtest's testbed failed ($(grep -m1 -E 'ERROR' "$out/autopkgtest-testbed-failure.log")); once more"
  status=0
  run_autopkgtest || status=$?
fi
# Each test's own result, as autopkgtest sums them up: "NAME RESULT ...";
# the test by command, AppStream's check of the listing, is named command1.
while read -r name result _; do
  case $name in command1) name="appstreamcli validate --no-net passes the metainfo" ;; esac
  if [ "$result" = PASS ]; then tap_ok "$release: autopkgtest: $name"; else tap_not_ok "$release: autopkgtest: $name ($result)"; fi
done <"$out/output/summary" 2>/dev/null || true
if [ "$status" -eq 0 ]; then
  tap_ok "$release: autopkgtest passes debian/tests ($((SECONDS - start)) s)"
else
  tap_not_ok "$release: autopkgtest passes debian/tests (status $status)" \
    "$(grep -E '^(ok|FAIL|installed)|FAIL|ERROR|Timeout|main_windows' "$out/autopkgtest.log" | tail -n 30)"
fi
tap_done
