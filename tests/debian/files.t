#!/usr/bin/env bash
# What is inside each package, checked where Debian's tools do not: the
# source package's files against git's, lintian at its most pedantic, the
# desktop entry, the manual page at 80 columns, the icons' sizes, and the
# libGL that SDL loads at run time.
#   prove --exec bash tests/debian/files.t :: DEB...   (-dbgsym packages passed over: lintian saw them in the build)
# lintian is the package's own release's, run by sbuild in its root on the
# build (amd64's with the source package); what it said is in sbuild's log,
# beside the package's folder (scripts/package-linux).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
# shellcheck source=tests/debian/tap.sh
. tests/debian/tap.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every line of the manual page, formatted for an 80-column terminal.
manual_fits() {
  local wide
  wide=$(MANWIDTH=80 man -l "$1/usr/share/man/man1/main_windows.1.gz" 2>&1 | awk 'length($0) > 80')
  [ -z "$wide" ] || { echo "$wide"; return 1; }
}

# sbuild's log shows lintian's run, and no tag in what it said.
lintian_quiet() {
  local said
  said=$(sed -n '/^Running lintian\.\.\.$/,/^+---/p' "$1")
  [ -n "$said" ] || { echo "no lintian run in $1"; return 1; }
  ! grep -v '^I: Lintian run was successful\.$' <<<"$said" | grep -E '^[EWIPXN]: |^Lintian run failed'
}

# Each hicolor icon is a PNG of its folder's size.
icons_sized() {
  local icon folder said status=0
  for icon in "$1"/usr/share/icons/hicolor/*/apps/main_windows.png; do
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    said=$(/usr/bin/python3 -c 'import sys; from PIL import Image; w, h = Image.open(sys.argv[1]).size; print(f"{w}x{h}")' "$icon")
    [ "$said" = "$folder" ] || { echo "$folder/apps/main_windows.png is $said"; status=1; }
  done
  return "$status"
}

# The source package holds git's files, tracked and new, and nothing a build
# or a test left in the tree (builds, node_modules); git's own files
# dpkg-source leaves out.
source_is_the_tree() {
  diff <(git -c core.quotePath=false ls-files --cached --others --exclude-standard |
    grep -Ev '(^|/)\.git(ignore|attributes|modules)$' | sort) \
    <(tar --quoting-style=literal -tf "$1" | grep -v '/$' | cut -d/ -f2- | sort)
}

source=$(ls "$(dirname "$(dirname "$1")")"/source/*.tar.xz)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  tap_check "$(basename "$source"): git's files, and nothing else" source_is_the_tree "$source"
else
  tap_skip "$(basename "$source"): git's files" "the tree is no git checkout"
fi

for deb in "$@"; do
  case $(basename "$deb") in main-windows-dbgsym_*) continue ;; esac
  name=$(basename "$deb" .deb)
  tree=$work/$name
  dpkg-deb -x "$deb" "$tree"
  tap_check "$name: lintian -E -I -L +pedantic, with its -dbgsym, finds nothing" lintian_quiet "$(dirname "$deb").sbuild.log"
  tap_check "$name: desktop-file-validate passes the menu entry" \
    desktop-file-validate "$tree/usr/share/applications/example.c_seed_eb521db2.main_windows.desktop"
  tap_check "$name: the manual page fits 80 columns" manual_fits "$tree"
  depends=$(dpkg-deb -f "$deb" Depends)
  if [[ ",$depends," =~ ,\ ?libgl1, ]]; then
    tap_ok "$name: Depends names libgl1, which SDL loads at run time"
  else
    tap_not_ok "$name: Depends names libgl1, which SDL loads at run time" "Depends: $depends"
  fi
  tap_check "$name: every icon has its folder's size" icons_sized "$tree"
  if [ -d linux/icons ]; then
    for size in 16 24 32 48 64 96 128 256 512; do
      icon=$tree/usr/share/icons/hicolor/${size}x$size/apps/main_windows.png
      if [ -f "$icon" ]; then tap_ok "$name: a ${size}x$size icon"; else tap_not_ok "$name: a ${size}x$size icon"; fi
    done
  else
    tap_skip "$name: the icons at the menus' sizes" "the tree has no linux/icons/ yet"
  fi
done
tap_done
