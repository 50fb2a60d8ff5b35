#!/usr/bin/env bash
# Installs what is needed, builds from nothing and runs every test, then a short soak of
# every engine in a build with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRW_SANITIZE=ON \
  -DRW_TESTS=OFF -DRW_BENCHMARKS=OFF
cmake --build build-asan -j"$(nproc)" --target runeweave
soak="$(mktemp -d)"
trap 'rm -rf "$soak"' EXIT
# The slow unwinder gives leak reports the whole stack, which the suppressions match against.
RUNEWEAVE_HOME="$soak/home" ASAN_OPTIONS=fast_unwind_on_malloc=0 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  build-asan/src/runeweave selftest --runs 3 --seed 2 --out "$soak/runs"
