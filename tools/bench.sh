#!/usr/bin/env bash
# Builds every benchmark in Release (no sanitizer) in build-bench/, with what they need (the
# generated assets, the desktop program), and runs each bench_* program in turn, printing its
# figures. Exits non-zero when any benchmark program fails or reports an error. Arguments are
# passed to every program, e.g.
#   tools/bench.sh --benchmark_filter=Random
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIPAI_SANITIZE=OFF -DZIPAI_FUZZ=OFF \
  -DZIPAI_JNI=OFF -DZIPAI_BENCH=ON > build-bench.log
cmake --build build-bench --target bench -j "$(nproc)" >> build-bench.log || { tail -50 build-bench.log; exit 1; }
failed=()
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for program in build-bench/bench/bench_*; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  echo "== $name"
  # A benchmark that skips itself with an error still exits 0: its report says so.
  if ! "$program" "$@" 2>&1 | tee "$output"; then
    failed+=("$name")
  elif grep -q "ERROR OCCURRED" "$output"; then
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED benchmarks: ${failed[*]}" >&2
  exit 1
fi
echo "All benchmarks ran."
