#!/usr/bin/env bash
# Sets up what is missing, builds with AddressSanitizer + UndefinedBehaviorSanitizer and runs
# every test. The fuzz targets are built with clang first so that CTest can run their smoke,
# and the threaded test programs with ThreadSanitizer so that CTest can run them as well.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZIPAI_FUZZ=ON -DZIPAI_JNI=OFF -DZIPAI_BENCH=OFF > build-fuzz.log
cmake --build build-fuzz -j "$jobs" >> build-fuzz.log || { tail -50 build-fuzz.log; exit 1; }

# The test programs whose code runs threads, built with ThreadSanitizer; CTest runs them too.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIPAI_TSAN=ON -DZIPAI_JNI=OFF \
  -DZIPAI_BENCH=OFF > build-tsan.log
cmake --build build-tsan -j "$jobs" --target test_session test_net test_ui zipai_assets >> build-tsan.log \
  || { tail -50 build-tsan.log; exit 1; }

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZIPAI_SANITIZE=ON \
  -DZIPAI_FUZZ_DIR="$PWD/build-fuzz/fuzz" -DZIPAI_TSAN_TESTS_DIR="$PWD/build-tsan/tests" > build-test.log
cmake --build build-test -j "$jobs" >> build-test.log || { tail -50 build-test.log; exit 1; }
cd build-test
ctest --output-on-failure -j "$jobs" --timeout 600
