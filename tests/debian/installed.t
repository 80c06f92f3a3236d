#!/usr/bin/env bash
# Each package as a user meets it: installed with only its Depends into a
# fresh root of its release (mmdebstrap), then, on the X display this test
# runs on, which is outside the root so that no X package in it hides a
# missing Depends, main_windows started as an ordinary user from several
# folders and by the menu entry's command: the frame must be the reference
# frame outside the read-out's digits, Escape must end it with 0, and stderr
# must stay empty; without a display it must fail with one line. The arm64
# package goes into a root with arm64 added to its dpkg and runs under
# qemu-user, called by hand (no binfmt handler is registered here).
# autopkgtest (debian/tests, autopkgtest.t) runs the same checks on amd64,
# but in a testbed with the Build-Depends as well, for its frame check;
# only this test sees the package with its Depends alone.
#   tests/with-xvfb prove --exec bash tests/debian/installed.t :: DEB...   (-dbgsym packages passed over)
# MW_RELEASE names the release (this machine's when unset).
# The checks run as mmdebstrap's last customize hook, while the root is
# mounted and inside its namespaces: nothing the program starts outlives the
# root and no mount is left to undo, even where this runs inside a chroot
# itself (bubblewrap needs / to be a mount point, which in a chroot it is not).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
# shellcheck source=tests/debian/tap.sh
. tests/debian/tap.sh
# shellcheck source=scripts/lib/debian-roots.sh
. scripts/lib/debian-roots.sh
check_frame=${MW_CHECK_FRAME:-build/gcc/tests/check_frame}
# How long a wait may take (for a window, a frame, an end) before it is taken
# for a hang: long enough for qemu-user on a busy machine of two cores.
hang_bound=180
out=build/debian/$(mw_release)/installed
if [ "${1:-}" != --in-root ]; then
  rm -rf "$out"
  mkdir -p "$out"
fi
work=$(mktemp -d)
chmod 755 "$work"
running=()
stop_running() {
  local pid
  for pid in "${running[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  running=()
}
trap 'stop_running; rm -rf --one-file-system "$work"' EXIT

# DEB installed into a fresh root with a user of its own; then this file
# again, in the root's hook, for the checks (TAP lines on fd 3).
check_in_fresh_root() {
  local deb=$1 arch=$2 arches
  arches=$(dpkg --print-architecture)
  [ "$arch" = "$arches" ] || arches=$arches,$arch
  cp "$deb" "$work/"
  mw_release_entries deb >"$work/host.sources"
  local aptopts=() option
  while read -r option; do
    [ -z "$option" ] || aptopts+=(--aptopt="$option")
  done <<<"$(mw_release_aptopts)"
  # qemu is copied in as a file: on Debian 13 qemu-aarch64-static is a link.
  # shellcheck disable=SC2016  # $1 is the hook's own argument, the root
  timeout 1200 mmdebstrap --mode=unshare --variant=minbase --architectures="$arches" "${aptopts[@]}" \
    --customize-hook="copy-in $work/$(basename "$deb") /tmp" \
    --customize-hook="chroot \"\$1\" apt-get install -y --no-install-recommends /tmp/$(basename "$deb")" \
    --customize-hook='chroot "$1" useradd --create-home --shell /bin/bash user' \
    --customize-hook='cp -L /usr/bin/qemu-aarch64-static "$1/usr/local/bin/"' \
    --customize-hook="TAP_COUNT=$TAP_COUNT DISPLAY=$DISPLAY bash $(pwd)/tests/debian/installed.t --in-root \"\$1\" $arch 3>$work/$arch.tap" \
    "$(mw_release)" /dev/null "$work/host.sources" >"$out/$arch.mmdebstrap.log" 2>&1
}

# COMMAND (a shell command line) as the root's user, in the folder DIR.
start_in_root() {
  local root=$1 dir=$2 command=$3 err=$4
  chroot "$root" setpriv --reuid=user --regid=user --init-groups \
    /usr/bin/env -i HOME=/home/user USER=user LOGNAME=user PATH=/usr/local/bin:/usr/bin:/bin DISPLAY="$DISPLAY" \
    /bin/sh -c "cd $dir && exec $command" </dev/null >/dev/null 2>"$err" &
  running+=($!)
}

# The program's window within SECONDS (SDL names its class after the program).
window_within() {
  local pid=$1 tries=$(($2 * 5)) window=""
  while [ -z "$window" ] && [ "$tries" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
    window=$(xdotool search --onlyvisible --class '^main_windows$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] || sleep 0.2
    tries=$((tries - 1))
  done
  echo "$window"
}

# status := the exit status of PID within SECONDS, or "none" when it had to be killed.
exit_within() {
  local pid=$1 tries=$(($2 * 10))
  status=0
  while kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    status=none
    return
  fi
  wait "$pid" || status=$?
}

run_program() {
  local root=$1 label=$2 dir=$3 command=$4
  local file=$out/${label//[^a-z0-9-]/_}
  local err=$file.stderr shot=$file.png window said="" matched=0 pid
  start_in_root "$root" "$dir" "$command" "$err"
  pid=$!
  window=$(window_within "$pid" "$hang_bound")
  if [ -z "$window" ]; then
    exit_within "$pid" 1
    tap_not_ok "$label: a window" "exit status $status; stderr: $(head -c 500 "$err")"
    stop_running
    return
  fi
  for _ in $(seq $((hang_bound * 2))); do
    if timeout "$hang_bound" tests/shoot-window "$window" "$shot" &&
      said=$(timeout "$hang_bound" "$check_frame" "$shot" 2>&1); then
      matched=1
      break
    fi
    sleep 0.5
  done
  if [ "$matched" -eq 1 ]; then tap_ok "$label: the reference frame"; else tap_not_ok "$label: the reference frame" "$said (see $shot)"; fi
  timeout "$hang_bound" xdotool windowfocus --sync "$window" key --delay 50 Escape || true
  exit_within "$pid" "$hang_bound"
  if [ "$status" = 0 ]; then tap_ok "$label: Escape ends it with 0"; else tap_not_ok "$label: Escape ends it with 0" "exit status $status"; fi
  if [ -s "$err" ]; then tap_not_ok "$label: nothing on stderr" "$(head -c 500 "$err")"; else tap_ok "$label: nothing on stderr"; fi
  stop_running
}

# In the root's hook: every start of the program, in TAP on fd 3.
if [ "${1:-}" = --in-root ]; then
  root=$2 arch=$3
  exec 1>&3
  launcher=""
  [ "$arch" = "$(dpkg --print-architecture)" ] || launcher="qemu-aarch64-static -L / "
  # The menu entry's command as a menu runs it: field codes dropped, from home.
  entry=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/example.c_seed_eb521db2.main_windows.desktop" | sed 's/ *%[a-zA-Z]//g')
  program=main_windows
  if [ -n "$launcher" ]; then
    program=${launcher}/usr/bin/main_windows
    entry=$launcher/usr/bin/$entry
  fi
  if [ -x "$root/usr/bin/main_windows" ]; then tap_ok "$arch: installed with its Depends alone"; else tap_not_ok "$arch: installed with its Depends alone"; fi
  for dir in / /home/user /tmp /usr/bin; do
    run_program "$root" "$arch from $dir" "$dir" "$program"
  done
  run_program "$root" "$arch by the menu entry" /home/user "$entry"
  # No display at all: a failure status and one line, which says so.
  err=$out/$arch-no-display.stderr
  status=0
  chroot "$root" setpriv --reuid=user --regid=user --init-groups \
    /usr/bin/env -i HOME=/home/user USER=user LOGNAME=user PATH=/usr/local/bin:/usr/bin:/bin \
    timeout "$hang_bound" /bin/sh -c "cd /home/user && exec $program" </dev/null >/dev/null 2>"$err" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && [ "$(wc -l <"$err")" -eq 1 ] &&
    grep -q '^main_windows: no display found: ' "$err"; then
    tap_ok "$arch without a display: one line, status $status"
  else
    tap_not_ok "$arch without a display: one line" "status $status; stderr: $(head -c 500 "$err")"
  fi
  exit 0
fi

for deb in "$@"; do
  case $(basename "$deb") in main-windows-dbgsym_*) continue ;; esac
  arch=$(dpkg-deb -f "$deb" Architecture)
  if ! check_in_fresh_root "$deb" "$arch"; then
    tap_not_ok "$arch: a fresh root with the package, and its checks" "$(grep -v '^I:' "$out/$arch.mmdebstrap.log" | tail -n 20)"
  fi
  if [ -f "$work/$arch.tap" ]; then
    cat "$work/$arch.tap"
    TAP_COUNT=$((TAP_COUNT + $(grep -Ec '^(not )?ok ' "$work/$arch.tap")))
  fi
done
tap_done
