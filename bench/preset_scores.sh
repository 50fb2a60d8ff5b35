#!/usr/bin/env bash
# How much each preset's art looks like its photo: renders every preset on the test photos
# and scores the result with ../shared/bench/art_score.py ("corr": is the light and dark
# layout there; "ssim": also the tone), beside the engine's defaults and a peer of the same
# size where one exists (the Pillow text mosaic; jp2a at the same columns and rows). Line art
# draws outlines, not tones: it is scored against a Canny edge map of the photo.
#
#   bench/preset_scores.sh [BUILD_DIR]     (default: build)
#
# Needs python3-numpy, python3-scipy, python3-skimage, python3-pil and jp2a (scripts/setup.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
testdata=${RW_TESTDATA:-$root/../shared/testdata}
peers=${RW_PEERS:-$root/../shared/bench}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export RUNEWEAVE_HOME=$out/home
rw=$build/src/runeweave

[ -x "$rw" ] || { echo "needs $rw (build the runeweave target)"; exit 1; }
[ -f "$peers/art_score.py" ] || { echo "needs $peers/art_score.py"; exit 1; }

score() {  # score SOURCE ART [art_score options]: "corr ssim"
  /usr/bin/python3 "$peers/art_score.py" "$@" |
    /usr/bin/python3 -c 'import json, sys; d = json.load(sys.stdin); print(d["corr"], d["ssim"])'
}

columns_rows() {  # columns and rows of a text result
  echo "$(head -1 "$1" | tr -d '\r' | wc -m) $(wc -l <"$1")"
}

printf '%-14s %-13s %-18s %7s %7s\n' photo preset what corr ssim
line() { printf '%-14s %-13s %-18s %7s %7s\n' "$1" "$2" "$3" $4; }

for photo in coffee.jpg astronaut.png; do
  picture=$testdata/$photo
  for preset in fine-mosaic spiral; do
    "$rw" mosaic --seed 1 --picture "$picture" --preset "$preset" -o "$out/m.png" 2>/dev/null
    line "$photo" "$preset" runeweave "$(score "$picture" "$out/m.png" --no-crop)"
  done
  "$rw" mosaic --seed 1 --picture "$picture" -o "$out/d.png" 2>/dev/null
  line "$photo" "(defaults)" mosaic "$(score "$picture" "$out/d.png" --no-crop)"
  /usr/bin/python3 "$peers/pillow_mosaic.py" "$picture" "$out/p.png" --scale 3 \
    --text "$peers/sample_text.txt" --stats "$out/stats.json" 2>/dev/null
  line "$photo" fine-mosaic "Pillow, same size" "$(score "$picture" "$out/p.png" --no-crop)"

  "$rw" ascii --seed 1 --picture "$picture" --preset fine-ascii -o "$out/a.png" \
    --txt "$out/a.txt" 2>/dev/null
  read -r columns rows < <(columns_rows "$out/a.txt")
  line "$photo" fine-ascii runeweave "$(score "$picture" "$out/a.png" --columns "$columns" --no-crop)"
  convert "$picture" "$out/photo.jpg"
  jp2a --invert --width="$columns" --height="$rows" "$out/photo.jpg" >"$out/j.txt"
  /usr/bin/python3 "$peers/cells2png.py" "$out/j.txt" "$out/j.png" \
    --aspect "$(identify -format '%w/%h' "$picture")" >/dev/null
  line "$photo" fine-ascii "jp2a, same grid" "$(score "$picture" "$out/j.png" --columns "$columns" --no-crop)"

  "$rw" ascii --seed 1 --picture "$picture" -o "$out/a.png" --txt "$out/a.txt" 2>/dev/null
  read -r columns rows < <(columns_rows "$out/a.txt")
  line "$photo" "(defaults)" ascii "$(score "$picture" "$out/a.png" --columns "$columns" --no-crop)"

  "$rw" word --seed 1 --picture "$picture" --preset poster-words -o "$out/w.png" 2>/dev/null
  line "$photo" poster-words runeweave "$(score "$picture" "$out/w.png" --no-crop)"
  "$rw" word --seed 1 --picture "$picture" -o "$out/w.png" 2>/dev/null
  line "$photo" "(defaults)" word "$(score "$picture" "$out/w.png" --no-crop)"

  /usr/bin/python3 - "$picture" "$out/edges.png" <<'PY'
import sys
import numpy as np
from PIL import Image
from skimage import color, feature
grey = color.rgb2gray(np.asarray(Image.open(sys.argv[1]).convert("RGB")) / 255.0)
Image.fromarray(np.where(feature.canny(grey, sigma=2), 0, 255).astype(np.uint8)).save(sys.argv[2])
PY
  "$rw" draw --seed 1 --picture "$picture" --preset line-art --edges -o "$out/l.png" 2>/dev/null
  line "$photo" line-art "vs edge map" "$(score "$out/edges.png" "$out/l.png" --no-crop)"
done
