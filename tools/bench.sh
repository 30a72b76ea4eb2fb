#!/usr/bin/env bash
# Builds every benchmark in Release (no sanitizer) in build-bench/ and runs each bench_*
# program in turn, printing its figures. Arguments are passed to every program, e.g.
#   tools/bench.sh --benchmark_filter=Random
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIPAI_SANITIZE=OFF -DZIPAI_FUZZ=OFF \
  -DZIPAI_BENCH=ON > build-bench.log
cmake --build build-bench --target bench -j "$(nproc)" >> build-bench.log || { tail -50 build-bench.log; exit 1; }
status=0
for program in build-bench/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" "$@" || status=1
done
exit $status
