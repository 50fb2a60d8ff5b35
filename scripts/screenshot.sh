#!/usr/bin/env bash
# Starts the desktop application under a virtual X server with the sample picture and text,
# runs a text mosaic and saves a picture of the screen.
#
#   scripts/screenshot.sh [WIDTHxHEIGHTxDEPTH] [OUTPUT.png] [more runeweave-pro options]
#
# Defaults: 1280x800x24 and docs/screenshot.png; the mosaic is made at 3x with a 12 point
# font (later --set options win). With --start among the options, the engine of the panel
# that --panel opens runs instead of the mosaic (with --trace alone nothing runs), for example
#
#   scripts/screenshot.sh 1280x800x24 word.png --panel 2 --start --text words.txt
#   scripts/screenshot.sh 1280x800x24 textart.png --panel 5 --start --set ASCIIText=Rune
#   scripts/screenshot.sh 1280x800x24 spiral.png --set CircBox=1
#   scripts/screenshot.sh 1280x800x24 crazy.png --panel 3 --start --paint --set TransBar=22
#   scripts/screenshot.sh 1280x800x24 draw.png --panel 4 --trace --set PenThickBar=3
#   scripts/screenshot.sh 1280x800x24 texture.png --panel 7 --apply-texture --set TextureTransBar=120
#
# The program must be built first (cmake --build build --target runeweave-pro;
# RUNEWEAVE_PRO names another binary).
set -euo pipefail
cd "$(dirname "$0")/.."

screen="${1:-1280x800x24}"
output="${2:-docs/screenshot.png}"
shift $(( $# > 2 ? 2 : $# ))

app="${RUNEWEAVE_PRO:-build/src/runeweave-pro}"
if [ ! -x "$app" ]; then
  echo "No $app: build it with 'cmake --build build --target runeweave-pro'." >&2
  exit 1
fi

start=(--start-mosaic)
for option in "$@"; do
  case "$option" in --start | --start-mosaic | --trace) start=() ;; esac
done

# A home of its own, so the run leaves nothing in the user's folders.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$(dirname "$output")"

RUNEWEAVE_HOME="$home" QT_QPA_PLATFORM=xcb timeout 300 \
  xvfb-run -a -s "-screen 0 $screen" \
  "$app" --picture data/samples/Runeweave_E.jpg --text data/samples/Lexiweave_E.txt \
         --set SizeBar=30 --set FontSizeBar=12 \
         "${start[@]}" --screenshot "$output" "$@"
echo "Saved $output ($screen)"
