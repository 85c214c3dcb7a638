#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the tests): first the table of
# named operations (INI manager and trace) and the host record's width, with
# its figures as fractions of the 19 ms wire time, then every other benchmark
# program. BENCH_MIN_TIME (seconds per benchmark, default 0.05) sets how long
# each runs; further arguments go to every program, e.g.
# --benchmark_filter=Table/item. (The programs run in a folder of their own:
# paths given to them must be absolute.)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTB_BUILD_BENCHMARKS=ON -DTB_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)"
min_time="${BENCH_MIN_TIME:-0.05}"
build-bench/bench/bench_table --benchmark_min_time="$min_time" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_out="$PWD/build-bench/bench_table.json" \
  --benchmark_out_format=json "$@"
python3 bench/summary.py build-bench/bench_table.json
shopt -s nullglob
for b in build-bench/bench/bench_*; do
  [ -x "$b" ] && [ "$(basename "$b")" != bench_table ] && "$b" --benchmark_min_time="$min_time" "$@"
done
