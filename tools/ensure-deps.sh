#!/bin/sh
# Makes sure the build has what it needs.
#
# Usage: sh tools/ensure-deps.sh [--tests]      (`make example` and `make build` run it bare,
#                                                `make test` with --tests)
#
# The program needs CMake 3.20 or later and a compiler that builds C++20 (the one CMake takes:
# $CXX, else c++) with threads; with --tests, GoogleTest as well. The compiler, the threads and
# GoogleTest are checked by configuring tools/depcheck, a small CMake project that looks for them
# as the project's own build does: GoogleTest installed anywhere CMake looks (the system's
# folders, CMAKE_PREFIX_PATH, GTest_DIR or GTEST_ROOT in the environment) or Debian's sources in
# /usr/src/googletest. What is missing is installed with apt-get when the script runs as root on
# a Debian-like machine (cmake, g++, libgtest-dev); otherwise, or when that does not help, it is
# named on standard error and the script ends with status 1.
set -u
cd "$(dirname "$0")/.."
withtests=OFF
[ "${1:-}" = "--tests" ] && withtests=ON

fail() {
  echo "ensure-deps: $*" >&2
  exit 1
}

# Installs the Debian packages named, when this is root on a machine with apt-get.
updated=no
install() {
  [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1 || return 1
  echo "Installing: $*"
  if [ "$updated" = no ]; then
    apt-get update -qq || return 1
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
}

# The compiler CMake would take when none is named: c++, else g++ or clang++.
compilerfound() {
  if [ -n "${CXX:-}" ]; then
    command -v "$CXX" >/dev/null 2>&1
  else
    command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 || command -v clang++ >/dev/null 2>&1
  fi
}

# CMake and a compiler first: the check below needs both.
missing=""
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
[ -n "${CXX:-}" ] || compilerfound || missing="$missing g++"
[ -z "$missing" ] || install $missing || fail "missing:$missing (install it, then run the command again)"
[ -z "${CXX:-}" ] || compilerfound || fail "the compiler CXX=$CXX is not found"

version=$(cmake --version | sed -n '1s/^cmake version \([0-9][0-9]*\.[0-9][0-9]*\).*/\1/p')
major=${version%%.*}
minor=${version#*.}
if [ -z "$version" ] || [ "$major" -lt 3 ] || { [ "$major" -eq 3 ] && [ "$minor" -lt 20 ]; }; then
  fail "CMake ${version:-of an unknown version} is too old: the build needs 3.20 or later"
fi

# Configures the check; sets found to its "tvx-missing:" lines (empty when all is there).
work=$(mktemp -d "${TMPDIR:-/tmp}/tvx-depcheck.XXXXXX") || fail "cannot make a scratch folder"
trap 'rm -rf "$work"' EXIT
generator="Unix Makefiles"
command -v ninja >/dev/null 2>&1 && generator=Ninja
check() {
  rm -rf "$work/build"
  if ! cmake -S tools/depcheck -B "$work/build" -G "$generator" -DTVX_CHECK_GTEST=$withtests >"$work/log" 2>&1; then
    cat "$work/log" >&2
    fail "the check of the compiler (tools/depcheck) could not be configured; its output is above"
  fi
  found=$(sed -n 's/^tvx-missing: //p' "$work/log")
}

check
if echo "$found" | grep -q '^GoogleTest'; then
  install libgtest-dev && check
fi
[ -z "$found" ] && exit 0
hint=""
echo "$found" | grep -q '^GoogleTest' &&
  hint=" (one installed outside the system's folders is found through CMAKE_PREFIX_PATH, GTest_DIR or GTEST_ROOT)"
fail "missing: $(echo "$found" | paste -sd ';' -)$hint"
