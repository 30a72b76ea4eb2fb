#!/usr/bin/env bash
# Sets up what is missing, builds the desktop client and starts it with the local login and
# game servers embedded. Extra arguments go to the program (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIPAI_JNI=OFF > build.log
cmake --build build -j "$(nproc)" --target zipai >> build.log || { tail -50 build.log; exit 1; }
exec build/host/desktop/zipai "$@"
