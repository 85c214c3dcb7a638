#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTB_BUILD_BENCHMARKS=ON -DTB_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)"
shopt -s nullglob
for b in build-bench/bench/bench_*; do
  [ -x "$b" ] && "$b" "$@"
done
