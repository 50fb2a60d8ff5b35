#!/usr/bin/env bash
# Times `runeweave mosaic` beside the plain Pillow renderer of a similar row mosaic, on the
# large test pictures at size multipliers 1x and 2x, in one run; also runs the mosaic
# benchmarks. Prints three tables:
# - characters per second, whole-command times (picture to PNG file), peak memory against
#   its budget (twice the result raster plus 64 MB), and the ratios to Pillow;
# - the run up to the finished raster beside the memory floor, one write pass over a raster
#   of the result's size (new, and already mapped);
# - the PNG writer beside zlib's fast run-length deflate of the same rows, time and size.
# Whole commands are timed best of three on each side (started without a shell's fork, which
# costs more than a short run): on a shared machine a single run can be off by half.
#
#   bench/compare_pillow.sh [BUILD_DIR]        (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
peers=${RW_PEERS:-$root/../shared/bench}
testdata=${RW_TESTDATA:-$root/../shared/testdata}
runeweave=$build/src/runeweave
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Settings and the font cache stay in the scratch folder, as after a first run.
export RUNEWEAVE_HOME=$out/home XDG_CACHE_HOME=$out/cache

[ -x "$runeweave" ] || { echo "build runeweave first ($runeweave)"; exit 1; }
[ -x "$build/bench/spawn_time" ] || { echo "build the benchmarks first ($build/bench/spawn_time)"; exit 1; }
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "needs python3-pil"; exit 1; }

RW_TESTDATA=$testdata "$build/bench/text_mosaic_bench" --benchmark_min_time=1 \
  --benchmark_format=json > "$out/engine.json" 2>/dev/null

measure() {  # measure COMMAND... -> "seconds peak_kb": the fastest of three runs, and the
  # peak memory of one more
  local best kb
  best=$("$build/bench/spawn_time" 3 "$out/timed-output" "$@")
  /usr/bin/time -f '%M' -o "$out/time" "$@" >/dev/null 2>&1
  kb=$(tail -1 "$out/time")
  echo "$best $kb"
}

printf '%-26s %5s %12s %12s %8s %10s %10s %8s %10s %10s\n' picture size \
  "rw chars/s" "pil chars/s" ratio "rw total s" "pil tot s" ratio "rw peak MB" "budget MB"
for pic in astronaut_4000x4000.jpg coffee_3000x2000.jpg; do
  for size in 10 20; do
    scale=$((size / 10))
    read -r rw_s rw_kb < <(measure "$runeweave" mosaic --picture "$testdata/$pic" \
      --set SizeBar=$size -o "$out/rw.png")
    read -r pil_s pil_kb < <(measure /usr/bin/python3 "$peers/pillow_mosaic.py" \
      "$testdata/$pic" "$out/pil.png" --text "$peers/sample_text.txt" --scale $scale \
      --stats "$out/pil.json")
    /usr/bin/python3 - "$out" "$pic" "$size" "$rw_s" "$rw_kb" "$pil_s" <<'PY'
import json, sys
out, pic, size, rw_s, rw_kb, pil_s = sys.argv[1:]
name = {"astronaut_4000x4000.jpg": "astronaut_4000", "coffee_3000x2000.jpg": "coffee_3000"}[pic]
engine = json.load(open(f"{out}/engine.json"))["benchmarks"]
rate = next(b["chars_per_s"] for b in engine if b["name"] == f"BM_RowEngine/{name}/{size}")
pil = json.load(open(f"{out}/pil.json"))
w, h = pil["output_size"]
budget = 2 * w * h * 4 / 1048576 + 64
print(f"{pic:<26} {int(size)/10:4.1f}x {rate:12.0f} {pil['chars_per_second_render']:12.0f} "
      f"{rate / pil['chars_per_second_render']:7.1f}x {float(rw_s):10.3f} {float(pil_s):10.3f} "
      f"{float(pil_s) / float(rw_s):7.1f}x {int(rw_kb) / 1024:10.0f} {budget:10.0f}")
PY
  done
done

/usr/bin/python3 - "$out/engine.json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
ms = lambda name: runs[name]["real_time"]
print()
print(f"{'picture':<16} {'size':>5} {'MP':>6} {'render ms':>10} {'floor new':>10} {'floor warm':>10} "
      f"{'x new':>6} {'x warm':>7}")
for name in ("astronaut_4000", "coffee_3000"):
    for size in (10, 20):
        key = f"{name}/{size}"
        render = ms(f"BM_MosaicBeforeEncoding/{key}")
        fresh, warm = ms(f"BM_WritePassFresh/{key}"), ms(f"BM_WritePassWarm/{key}")
        mp = runs[f"BM_MosaicBeforeEncoding/{key}"]["megapixels"]
        print(f"{name:<16} {size / 10:4.1f}x {mp:6.1f} {render:10.1f} {fresh:10.1f} {warm:10.1f} "
              f"{render / fresh:5.1f}x {render / warm:6.1f}x")
print()
print(f"{'picture':<16} {'size':>5} {'png ms':>8} {'png MB':>8} {'zlib ms':>8} {'zlib MB':>8} {'faster':>7}")
for name in ("astronaut_4000", "coffee_3000"):
    for size in (10, 20):
        ours, peer = runs[f"BM_PngWriter/{name}/{size}"], runs[f"BM_PngZlibPeer/{name}/{size}"]
        print(f"{name:<16} {size / 10:4.1f}x {ours['real_time']:8.1f} {ours['MB']:8.2f} "
              f"{peer['real_time']:8.1f} {peer['MB']:8.2f} {peer['real_time'] / ours['real_time']:6.1f}x")
PY
