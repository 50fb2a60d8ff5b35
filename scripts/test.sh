#!/usr/bin/env bash
# Installs what is needed, builds from nothing and runs every test, then a short soak of
# every engine in a build with the address and undefined-behaviour sanitizers, and the tests
# that run work on several threads with a short soak in a build with the thread sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")

soak="$(mktemp -d)"
trap 'rm -rf "$soak"' EXIT

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRW_SANITIZE=ON \
  -DRW_TESTS=OFF -DRW_BENCHMARKS=OFF
cmake --build build-asan -j"$(nproc)" --target runeweave
# The slow unwinder gives leak reports the whole stack, which the suppressions match against.
RUNEWEAVE_HOME="$soak/home" ASAN_OPTIONS=fast_unwind_on_malloc=0 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  build-asan/src/runeweave selftest --runs 3 --seed 2 --out "$soak/runs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRW_TSAN=ON \
  -DRW_BENCHMARKS=OFF
cmake --build build-tsan -j"$(nproc)" --target rw_core_tests runeweave
threaded='ParallelTest.*:ColorMap*:Resample*:PngParallel*:ImageIoTest.Jpeg*:Bitmap32Test.*'
threaded+=':Engines/GoldenTest.*:TextMosaicTest.*:AsciiRun*:ReelweaverTest.*'
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1 suppressions=$PWD/tests/tsan.supp"
FONTCONFIG_FILE="$PWD/tests/fonts.conf" XDG_CACHE_HOME="$soak/cache" RUNEWEAVE_HOME="$soak/home" \
  build-tsan/tests/rw_core_tests --gtest_filter="$threaded" --gtest_brief=1
RUNEWEAVE_HOME="$soak/home" build-tsan/src/runeweave selftest --runs 2 --seed 2 --out "$soak/tsan-runs"
