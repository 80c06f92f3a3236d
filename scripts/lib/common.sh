# shellcheck shell=bash
# Shared by every script of the project.
#
#   . scripts/lib/common.sh
#   mw_sudo COMMAND...       # as root, through sudo when not root already
#   mw_apt ARGUMENT...       # apt-get as root, one call of the project's at a time
#   mw_result_on_fd3         # stdout is the result alone: all else to stderr
#   mw_gcc_target TARGET     # builds TARGET of the gcc test build, configured once
#   mw_as_root "$@"          # runs the script again through sudo, unless root
#   mw_give_back PATH...     # after mw_as_root: PATH is its caller's again
#   mw_look NAME             # a value of src/look.hpp, as font_file
#   mw_side_by_side          # whether the heavy steps run at once (MW_SIDE_BY_SIDE)
#   mw_share COUNT           # MW_JOBS shared among COUNT steps run at once
#
# MW_JOBS is the one job count of every build and test run: all cores unless
# it says otherwise. CMake's and CTest's own variables carry it to each
# `cmake --build` and `ctest`, the libraries' builds included, and sbuild
# takes it as its --jobs.

MW_JOBS=${MW_JOBS:-$(nproc)}
export MW_JOBS
export CMAKE_BUILD_PARALLEL_LEVEL=$MW_JOBS
export CTEST_PARALLEL_LEVEL=$MW_JOBS

# Whether the heavy steps of a run go side by side: yes unless
# MW_SIDE_BY_SIDE=no. Most of their time is spent waiting (on downloads, on
# Wine, on browsers, on roots being made), so even on two cores they end
# sooner together than one after another; each builds with its share of
# MW_JOBS (mw_share), so that their builds and test runs never ask for more
# jobs than there are cores in all.
mw_side_by_side() {
  [ "${MW_SIDE_BY_SIDE:-yes}" != no ]
}

mw_share() {
  local share=$((MW_JOBS / $1))
  echo $((share > 0 ? share : 1))
}

mw_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get install waits for dpkg's lock, but apt-get update gives up at once
# on the package lists' lock: the project's scripts, which CI runs side by
# side, wait for each other's apt calls first.
mw_apt() {
  mw_sudo env DEBIAN_FRONTEND=noninteractive flock --timeout 1800 /tmp/main_windows-apt.lock \
    apt-get -q -o DPkg::Lock::Timeout=600 "$@"
}

# For a script whose output is a result (a path): from here on everything it
# and the commands it runs print goes to stderr, so nothing added later can
# leak into the result. The result itself is written to fd 3.
mw_result_on_fd3() {
  exec 3>&1 1>&2
}

# A value of src/look.hpp (font_file, caption, ...), the one place of what
# the window shows and of the data files' names.
mw_look() {
  cmake -DNAME="$1" -P "$(dirname "${BASH_SOURCE[0]}")/../../cmake/Look.cmake"
}

# One target of the gcc test build, for the platform tests that borrow its
# tools (the end-to-end driver, the frame check).
mw_gcc_target() {
  [ -e build/gcc/CMakeCache.txt ] || timeout 300 cmake --preset gcc
  timeout 600 cmake --build --preset gcc --target "$1"
}

# For a script that needs root, for chroot and mounts: runs it again through
# sudo. What it writes in the project goes back to whoever asked, through
# mw_give_back.
mw_as_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  echo "$(basename "$0"): needs root for its Debian roots (chroot, mounts); asking sudo" >&2
  exec sudo --preserve-env=MW_JOBS,MW_RELEASE,DEB_BUILD_OPTIONS "$0" "$@"
}

mw_give_back() {
  if [ -n "${SUDO_UID:-}" ] && [ -n "${SUDO_GID:-}" ]; then
    chown -R "$SUDO_UID:$SUDO_GID" "$@" 2>/dev/null || true
  fi
}
