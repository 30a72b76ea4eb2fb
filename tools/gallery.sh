#!/usr/bin/env bash
# Writes a PNG of every screen and popup of the game into a folder (gallery/ by default) and
# one contact sheet of them all, each picture's name under it (docs/gallery.png by default).
# The screens are reached the way the screenshot tests reach them: the real engine offscreen,
# the local servers in-process, prepared deals for the table.
#
#   tools/gallery.sh [--build-dir DIR] [--out DIR] [--sheet FILE]
#
# Without --build-dir the optimised build (build-release, as run.sh builds it) is brought up
# to date first, its generated pictures included (ZIPAI_JOBS sets its parallel jobs); with it,
# that build is used as it stands (build its zipai_assets target as well as the test programs)
# and the sheet goes into the folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=""
out="$root/gallery"
sheet=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --sheet) sheet="$2"; shift 2 ;;
    *) echo "usage: $0 [--build-dir DIR] [--out DIR] [--sheet FILE]" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ]; then
  build="$root/build-release"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIPAI_JNI=OFF > /dev/null
  cmake --build "$build" -j "${ZIPAI_JOBS:-$(nproc)}" --target zipai_assets test_ui test_tov zipai_gallery > /dev/null
  sheet=${sheet:-$root/docs/gallery.png}
fi
sheet=${sheet:-$out/contact-sheet.png}

rm -rf "$out"
mkdir -p "$out" "$(dirname "$sheet")"
log="$out/gallery.log"
export ZIPAI_SCREENSHOT_DIR="$out"
shots() {
  "$@" --gtest_brief=1 >> "$log" 2>&1 || { tail -40 "$log"; echo "gallery: $1 failed (log $log)" >&2; exit 1; }
}
shots "$build/tests/test_ui" \
  --gtest_filter='ScreenshotTest.*:ShopScreenshotTest.*:RewardScreenshotTest.*:HallLayerScreenTest.Screenshot'
shots "$build/tests/test_tov" --gtest_filter='CardScreenshot.*:DecisionScreenshot.*:EndViewScreenshots.*:TableScreenshot.*'
"$build/tests/zipai_gallery" "$out" "$sheet"
