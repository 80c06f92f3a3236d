#!/usr/bin/env bash
# The same source package gives the same .deb files: reprotest builds it
# twice with dpkg-buildpackage, the second time in another folder, a year
# later (faketime), with another umask, time zone, locale, home, PATH,
# environment, CPU count and kernel name, and compares the results; and
# sbuild's packages, built in its clean root, must be those same bytes.
# Left unvaried: file ordering (disorderfs needs FUSE), users and host names
# (they need extra accounts and namespaces); the build reads none of them.
#   prove --exec bash tests/debian/reproducible.t :: DEB...
# DEB: sbuild's packages (those of other architectures are passed over); the
# source package is build/debian/<release>/source/'s, from scripts/package-linux,
# for this machine's release (reprotest builds on this machine).
# The upstream tests ran in sbuild's build, which has them on; here they are
# off (nocheck), and the bytes must not differ for that either.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
# shellcheck source=tests/debian/tap.sh
. tests/debian/tap.sh
# shellcheck source=scripts/lib/apt-sources.sh
. scripts/lib/apt-sources.sh
dsc=$(realpath build/debian/"$(mw_machine_release)"/source/*.dsc)
out=$(pwd)/build/debian/$(mw_machine_release)/reprotest
rm -rf "$out"
mkdir -p "$out"
start=$SECONDS
if (cd "$out" && DEB_BUILD_OPTIONS=nocheck timeout 1800 reprotest --min-cpus="${MW_JOBS:-$(nproc)}" \
  --vary=-fileordering,-user_group,-domain_host --store-dir="$out/builds" "$dsc" -- null) >"$out/reprotest.log" 2>&1; then
  tap_ok "reprotest: two builds, varied, give the same .deb files ($((SECONDS - start)) s)"
else
  tap_not_ok "reprotest: two builds, varied, give the same .deb files" "$(grep -v '^[│ ]' "$out/reprotest.log" | tail -n 20)"
fi
for deb in "$@"; do
  case $deb in *_"$(dpkg --print-architecture)".deb) ;; *) continue ;; esac
  name=$(basename "$deb")
  control=$out/builds/control/source-root/$name
  if [ -f "$control" ] && cmp -s "$deb" "$control"; then
    tap_ok "$name: sbuild's is byte for byte reprotest's ($(sha256sum <"$deb" | cut -c1-16))"
  else
    tap_not_ok "$name: sbuild's is byte for byte reprotest's" "$(sha256sum "$deb" "$control" 2>&1)"
  fi
done
tap_done
