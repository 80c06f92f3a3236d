# shellcheck shell=bash
# TAP for the Debian package tests, which prove runs:
#   . tests/debian/tap.sh
#   tap_ok NAME / tap_not_ok NAME [DETAIL]   # one test's result; DETAIL as a diagnostic
#   tap_check NAME COMMAND...                 # ok when COMMAND succeeds, its output as the detail
#   tap_skip NAME REASON
#   tap_done                                  # the plan, at the end
# A file that runs part of its tests in another process passes TAP_COUNT on.
TAP_COUNT=${TAP_COUNT:-0}

tap_ok() {
  TAP_COUNT=$((TAP_COUNT + 1))
  echo "ok $TAP_COUNT - $1"
}

tap_not_ok() {
  TAP_COUNT=$((TAP_COUNT + 1))
  echo "not ok $TAP_COUNT - $1"
  # sed alone: head would end the pipe early, and pipefail the whole file.
  [ -z "${2:-}" ] || printf '%s\n' "$2" | sed -n '1,40s/^/# /p'
}

tap_check() {
  local name=$1 said
  shift
  if said=$("$@" 2>&1); then tap_ok "$name"; else tap_not_ok "$name" "$said"; fi
}

tap_skip() {
  TAP_COUNT=$((TAP_COUNT + 1))
  echo "ok $TAP_COUNT - $1 # SKIP $2"
}

tap_done() {
  echo "1..$TAP_COUNT"
}
