#!/usr/bin/env bash
# The fault campaign at length: every case of tests/e2e/Fault* (the relayed network delayed,
# trickled, stalled and cut, the game server killed and restarted or down, the login server
# down at the start, the app in the background) run TIMES times over (10 unless given), each
# run in a process of its own, JOBS cases at once (3 unless set). It builds in Release into
# build-faults/ (another folder with ZIPAI_BUILD_DIR), prints every failed run with its output
# and the time the campaign took, and exits non-zero when any run failed.
#   tools/fault-campaign.sh [TIMES]
set -euo pipefail
cd "$(dirname "$0")/.."
times=${1:-10}
build=${ZIPAI_BUILD_DIR:-build-faults}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIPAI_SANITIZE=OFF -DZIPAI_FUZZ=OFF -DZIPAI_JNI=OFF \
  > "$build.log"
cmake --build "$build" --target test_e2e zipai_assets -j "${JOBS_BUILD:-6}" >> "$build.log" || {
  tail -50 "$build.log"
  exit 1
}
start=$(date +%s)
status=0
ctest --test-dir "$build" -R '^Fault(Campaign|StartTest)\.' --repeat "until-fail:$times" -j "${JOBS:-3}" \
  --output-on-failure || status=$?
echo "fault campaign: every case $times times in $(($(date +%s) - start)) s"
exit "$status"
