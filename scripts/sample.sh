#!/usr/bin/env bash
# Installs what is needed, builds, and renders the built-in sample picture and text as a
# text mosaic into runeweave-sample.png, with the preset that makes the picture show.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target runeweave
build/src/runeweave mosaic --preset fine-mosaic -o runeweave-sample.png
echo "Wrote $(pwd)/runeweave-sample.png"
