#!/usr/bin/env bash
# Installs what is missing, builds every flavour the tests need and runs all tests with ctest:
# unit and GUI tests under AddressSanitizer and UndefinedBehaviorSanitizer, threading tests under
# ThreadSanitizer, the fuzz targets for a bounded time, the sources' formatting; the benchmarks are
# built, not timed. A compiler warning fails the build, and a tree with no test fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=${ZUMAR_JOBS:-$(nproc)}
b="$root/build"

configure() { # dir, cmake arguments...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DZUMAR_WERROR=ON "$@" >/dev/null
}

configure "$b/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUMAR_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$b/fuzz" -j "$jobs"

configure "$b/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUMAR_TSAN=ON
cmake --build "$b/tsan" -j "$jobs"

configure "$b/bench" -DCMAKE_BUILD_TYPE=Release -DZUMAR_BENCH=ON
cmake --build "$b/bench" -j "$jobs"

configure "$b/test" -DCMAKE_BUILD_TYPE=Debug -DZUMAR_SANITIZE=ON \
  -DZUMAR_FUZZ_DIR="$b/fuzz" -DZUMAR_TSAN_DIR="$b/tsan"
cmake --build "$b/test" -j "$jobs"

# Tests never touch the user's own settings, templates, runtime folder or display.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LC_ALL=C

cd "$b/test"
ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 900
