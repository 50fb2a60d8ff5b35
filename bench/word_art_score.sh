#!/usr/bin/env bash
# How much word art looks like its picture: renders the coffee and astronaut pictures with
# `runeweave word` and scores each result with ../shared/bench/art_score.py ("corr": is the
# light and dark layout there; "ssim": also the tone; "lum_mae": mean lightness error).
# Given a second runeweave binary (an older build), scores its results too, side by side.
# Both runs write the built-in word list, so both take the same words. A word art's
# "character" is a word: the score blurs over the text height of the base font (23 pixels
# at 16 points) rather than a letter's 8 pixels, as a person looks at the art from a distance.
#
#   bench/word_art_score.sh [BUILD_DIR] [OTHER_RUNEWEAVE]     (default: build)
#
# Needs python3-numpy, python3-scipy, python3-skimage and python3-pil (scripts/setup.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
other=${2:-}
testdata=${RW_TESTDATA:-$root/../shared/testdata}
score=${RW_ART_SCORE:-$root/../shared/bench/art_score.py}
words=$root/data/samples/Lexiweave_words_E.txt
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export RUNEWEAVE_HOME=$out/home

[ -x "$build/src/runeweave" ] || { echo "needs $build/src/runeweave (build the runeweave target)"; exit 1; }
[ -f "$score" ] || { echo "needs $score"; exit 1; }
/usr/bin/python3 -c 'import numpy, scipy, skimage, PIL' 2>/dev/null ||
  { echo "needs python3-numpy python3-scipy python3-skimage python3-pil (scripts/setup.sh)"; exit 1; }

field() {  # field JSON NAME
  /usr/bin/python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"
}

row() {  # row LABEL BINARY PICTURE SIZE_MULTIPLIER
  local label=$1 binary=$2 picture=$3 size=$4 name
  name="$(basename "$picture") x$((size / 10)).$((size % 10))"
  "$binary" word --seed 1 --picture "$picture" --text "$words" --set "SizeBar3=$size" \
    -o "$out/$label.png" --placed "$out/$label.csv" 2>/dev/null
  local json
  json=$(/usr/bin/python3 "$score" "$picture" "$out/$label.png" --cell-px 23)
  printf '%-30s %-10s %7d %7s %7s %8s\n' "$name" "$label" "$(($(wc -l <"$out/$label.csv") - 1))" \
    "$(field "$json" corr)" "$(field "$json" ssim)" "$(field "$json" lum_mae)"
}

printf '%-30s %-10s %7s %7s %7s %8s\n' picture build words corr ssim lum_mae
# Words of 16 to 40 points need a result of a few thousand pixels to draw a picture: the
# small pictures are scored at their own size and enlarged four times.
for picture_size in coffee.jpg:10 astronaut.png:10 coffee.jpg:40 astronaut.png:40 \
  coffee_3000x2000.jpg:10; do
  picture=$testdata/${picture_size%:*} size=${picture_size#*:}
  [ -n "$other" ] && row other "$other" "$picture" "$size"
  row this "$build/src/runeweave" "$picture" "$size"
done
