#!/usr/bin/env bash
# Sets up what is missing and runs every test twice: in a Debug build with AddressSanitizer +
# UndefinedBehaviorSanitizer, and in the optimised build that run.sh ships, whose drawing tests
# then run once more under valgrind's memcheck (it sees inside SDL and the other libraries,
# where the sanitizers cannot). The fuzz targets are built with clang first so that CTest can
# run their smoke, and the threaded test programs with ThreadSanitizer so that CTest can run
# them as well.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZIPAI_FUZZ=ON -DZIPAI_JNI=OFF -DZIPAI_BENCH=OFF > build-fuzz.log
cmake --build build-fuzz -j "$jobs" --target fuzz_targets >> build-fuzz.log || { tail -50 build-fuzz.log; exit 1; }

echo "== threaded test programs with ThreadSanitizer (run by the sanitized build's CTest)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIPAI_TSAN=ON -DZIPAI_JNI=OFF \
  -DZIPAI_BENCH=OFF > build-tsan.log
cmake --build build-tsan -j "$jobs" --target test_session test_net test_ui test_tov test_server zipai_assets >> build-tsan.log \
  || { tail -50 build-tsan.log; exit 1; }

echo "== sanitized Debug build"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZIPAI_SANITIZE=ON \
  -DZIPAI_FUZZ_DIR="$PWD/build-fuzz/fuzz" -DZIPAI_TSAN_TESTS_DIR="$PWD/build-tsan/tests" > build-test.log
cmake --build build-test -j "$jobs" >> build-test.log || { tail -50 build-test.log; exit 1; }
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 600

echo "== optimised build (as run.sh builds it)"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIPAI_JNI=OFF -DZIPAI_MEMCHECK=ON \
  > build-release.log
cmake --build build-release -j "$jobs" >> build-release.log || { tail -50 build-release.log; exit 1; }
ctest --test-dir build-release --output-on-failure -j "$jobs" --timeout 600 -LE memcheck

echo "== memory check of the drawing tests (optimised build under valgrind)"
ctest --test-dir build-release --output-on-failure -j "$jobs" --timeout 1800 -L memcheck
