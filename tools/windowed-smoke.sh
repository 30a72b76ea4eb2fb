#!/usr/bin/env bash
# The desktop program in a real window on a virtual X server: the scripted player goes in by
# quick start and plays hands through the window's own input and drawing, as a person watching
# would see it, then comes back out. Screenshots of the window are kept in the data folder.
#
#   tools/windowed-smoke.sh PROGRAM [HANDS] [DATA_DIR]
#
# Exit status: the program's (0 when the player got through), or 77 (skipped) when no X server
# can be started here.
set -euo pipefail
program=${1:?usage: tools/windowed-smoke.sh PROGRAM [HANDS] [DATA_DIR]}
hands=${2:-2}
data=${3:-}

if ! command -v Xvfb > /dev/null; then
  echo "windowed smoke skipped: Xvfb is not installed (tools/install-deps.sh installs it)"
  exit 77
fi
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "$data" ] || data="$work/data"

# The server picks a free display and names it on the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2> /dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "windowed smoke skipped: the X server did not start:"
  cat "$work/xvfb.log"
  exit 77
fi
display=":$(head -n 1 "$work/display")"
echo "X server on display $display"

# No sound card here: the silent audio driver, so that the device is not waited for.
status=0
DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$program" --autoplay-hands "$hands" --data-dir "$data" --screenshots "$data/screenshots" \
  --screenshot-every 300 || status=$?
shots=$(find "$data/screenshots" -name '*.png' 2> /dev/null | wc -l)
echo "windowed smoke: exit status $status, $shots screenshots of the window in $data/screenshots"
exit "$status"
