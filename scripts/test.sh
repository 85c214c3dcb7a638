#!/usr/bin/env bash
# Builds and runs every test: the normal build, then AddressSanitizer with
# UndefinedBehaviorSanitizer, then the threading tests (ctest label
# "threads") under ThreadSanitizer, then each fuzz target for a short time.
# JOBS limits the build and test jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${JOBS:-$(nproc)}

configure_build() {  # build folder, cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== build and tests"
configure_build build -DTB_BUILD_BENCHMARKS=ON
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure_build build-asan -DTB_SANITIZE=address,undefined
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600

echo "== ThreadSanitizer (threading tests)"
configure_build build-tsan -DTB_SANITIZE=thread -DTB_WITH_QT=OFF
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build-tsan -j "$jobs" -L threads --output-on-failure --timeout 600 --no-tests=ignore

echo "== fuzz targets (libFuzzer, 20 s each)"
CXX=clang++ configure_build build-fuzz -DTB_BUILD_FUZZERS=ON -DTB_BUILD_TESTS=OFF -DTB_WITH_QT=OFF
shopt -s nullglob
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "-- $name"
  "$target" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
  [ "${PIPESTATUS[0]}" -eq 0 ]
done
