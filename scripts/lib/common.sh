# shellcheck shell=bash
# Shared by every script of the project.
#
#   . scripts/lib/common.sh
#   mw_sudo COMMAND...       # as root, through sudo when not root already
#   mw_result_on_fd3         # stdout is the result alone: all else to stderr
#
# MW_JOBS is the one job count of every build and test run: all cores unless
# it says otherwise. CMake's and CTest's own variables carry it to each
# `cmake --build` and `ctest`, the libraries' builds included.

MW_JOBS=${MW_JOBS:-$(nproc)}
export MW_JOBS
export CMAKE_BUILD_PARALLEL_LEVEL=$MW_JOBS
export CTEST_PARALLEL_LEVEL=$MW_JOBS

mw_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# For a script whose output is a result (a path): from here on everything it
# and the commands it runs print goes to stderr, so nothing added later can
# leak into the result. The result itself is written to fd 3.
mw_result_on_fd3() {
  exec 3>&1 1>&2
}
