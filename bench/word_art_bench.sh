#!/usr/bin/env bash
# Times `runeweave word` on the 3000 x 2000 coffee picture beside the Debian package
# python3-wordcloud making a masked word cloud of the same picture and the same words, in
# one run. Both read the JPEG, build their mask or tone map, place the words and write a
# PNG; the times are wall-clock, best of three (the word cloud: one run, it is slow).
#
# The word cloud's mask keeps the words where our tone map does, where the grey level
# (21 R + 71 G + 8 B) div 100 is below 255 - ThresholdBar (155 by default). It places its
# default 200 words, and a second time as many words as our run wrote when
# RW_WORDCLOUD_SAME_COUNT=1 (that takes many minutes).
#
#   bench/word_art_bench.sh [BUILD_DIR]        (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
testdata=${RW_TESTDATA:-$root/../shared/testdata}
picture=$testdata/coffee_3000x2000.jpg
runeweave=$build/src/runeweave
font=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
python=/usr/bin/python3  # the Debian interpreter that python3-wordcloud is installed for
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export RUNEWEAVE_HOME=$out/home
[ -x "$runeweave" ] || { echo "needs $runeweave (build the runeweave target)"; exit 1; }
"$python" -c 'import wordcloud' 2>/dev/null || { echo "needs python3-wordcloud (scripts/setup.sh)"; exit 1; }
[ -f "$font" ] || { echo "needs fonts-liberation2"; exit 1; }

# The same text for both: the sample text's words, one per line (word art takes every line
# as one word).
tr ' ' '\n' <"$root/data/samples/Lexiweave_E.txt" | tr -d '\r!,.?' | grep -v '^[[:space:]]*$' \
  >"$out/words.txt"

cat >"$out/cloud.py" <<'EOF'
import sys
import numpy as np
from PIL import Image
from wordcloud import WordCloud
picture, words, target, count, font = sys.argv[1:6]
rgb = np.asarray(Image.open(picture).convert("RGB"), dtype=np.uint32)
grey = (21 * rgb[..., 0] + 71 * rgb[..., 1] + 8 * rgb[..., 2]) // 100
mask = np.where(grey >= 155, 255, 0).astype(np.uint8)  # 255: no words here
cloud = WordCloud(mask=mask, background_color="white", max_words=int(count), repeat=True,
                  random_state=1, font_path=font, collocations=False, min_font_size=4,
                  color_func=lambda *a, **k: "black")
cloud.generate(open(words, encoding="utf-8").read())
cloud.to_file(target)
print(len(cloud.layout_))
EOF

seconds() {  # seconds RUNS COMMAND... -> best wall-clock time of RUNS runs
  local runs=$1 best=""
  shift
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e' -o "$out/time" "$@" >"$out/stdout" 2>/dev/null
    local s
    s=$(tail -1 "$out/time")
    if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best=$s; fi
  done
  echo "$best"
}

rw=$(seconds 3 "$runeweave" word --seed 1 --picture "$picture" --text "$out/words.txt" \
  -o "$out/word.png" --placed "$out/word.csv")
rw_words=$(($(wc -l <"$out/word.csv") - 1))
cloud=$(seconds 1 "$python" "$out/cloud.py" "$picture" "$out/words.txt" "$out/cloud.png" 200 "$font")
cloud_words=$(cat "$out/stdout")

printf '%-34s %8s %8s %12s\n' "coffee_3000x2000.jpg" seconds words "words / s"
printf '%-34s %8s %8s %12.0f\n' "runeweave word" "$rw" "$rw_words" "$(awk -v w="$rw_words" -v s="$rw" 'BEGIN{print w/s}')"
printf '%-34s %8s %8s %12.1f\n' "python3-wordcloud (max_words 200)" "$cloud" "$cloud_words" "$(awk -v w="$cloud_words" -v s="$cloud" 'BEGIN{print w/s}')"
if [ "${RW_WORDCLOUD_SAME_COUNT:-0}" = 1 ]; then
  same=$(seconds 1 "$python" "$out/cloud.py" "$picture" "$out/words.txt" "$out/cloud2.png" "$rw_words" "$font")
  same_words=$(cat "$out/stdout")
  printf '%-34s %8s %8s %12.1f\n' "python3-wordcloud (same count)" "$same" "$same_words" "$(awk -v w="$same_words" -v s="$same" 'BEGIN{print w/s}')"
fi
awk -v r="$rw" -v c="$cloud" -v rw="$rw_words" -v cw="$cloud_words" 'BEGIN{
  printf "ratio (word cloud time / runeweave time): %.1fx; per word placed: %.0fx\n", c / r, (c / cw) / (r / rw) }'
