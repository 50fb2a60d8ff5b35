#!/usr/bin/env bash
# Times `runeweave ascii` beside the open-source converters jp2a, chafa and img2txt on the
# large test pictures and a 600 x 400 copy of one at about 150 and 600 columns, in one run.
# Our figures are given for text and HTML output only, and with the picture as well; font
# lookups come from the cache a first run leaves, as on any machine after the first run.
#
#   bench/compare_peers.sh [BUILD_DIR]        (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
testdata=${RW_TESTDATA:-$root/../shared/testdata}
runeweave=$build/src/runeweave
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export RUNEWEAVE_HOME=$out/home XDG_CACHE_HOME=$out/cache
for tool in jp2a chafa img2txt; do command -v $tool >/dev/null || { echo "needs $tool"; exit 1; }; done
[ -x "$build/bench/spawn_time" ] || { echo "build the benchmarks first ($build/bench/spawn_time)"; exit 1; }

seconds() {  # best of five wall-clock runs, in seconds, output into the scratch folder
  "$build/bench/spawn_time" 5 "$out/timed-output" "$@"
}

columns_for() {  # columns_for PICTURE SIZE FONT -> columns of the text result
  "$runeweave" ascii --picture "$1" --set SizeBar2="$2" --set FontSizeBar2="$3" \
    --txt "$out/probe.txt" 2>/dev/null
  head -1 "$out/probe.txt" | tr -d '\r' | wc -c
}

printf '%-26s %7s %9s %9s %9s %9s %9s   %s\n' picture columns "rw txt" "rw +pic" jp2a chafa img2txt "ratios (peer / rw txt)"
# The small picture: where start-up costs count most.
/usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).resize((600, 400)).save(sys.argv[2], quality=95)' \
  "$testdata/coffee_3000x2000.jpg" "$out/coffee_600x400.jpg"
for pic in coffee_600x400.jpg coffee_3000x2000.jpg astronaut_4000x4000.jpg; do
  dir=$testdata
  [ "$pic" = coffee_600x400.jpg ] && dir=$out
  for target in 150 600; do
    # Columns follow the "M" width of the font: search the font size that gives the target
    # at the smallest size multiplier that can reach it.
    size=10
    [ "$(columns_for "$dir/$pic" 10 8)" -lt "$target" ] && size=20
    lo=8 hi=256
    while [ $((hi - lo)) -gt 1 ]; do
      mid=$(( (lo + hi) / 2 ))
      if [ "$(columns_for "$dir/$pic" $size $mid)" -ge "$target" ]; then lo=$mid; else hi=$mid; fi
    done
    set_args=(--set FontSizeBar2=$lo --set SizeBar2=$size)
    "$runeweave" ascii --picture "$dir/$pic" "${set_args[@]}" --txt "$out/rw.txt" 2>/dev/null
    cols=$(head -1 "$out/rw.txt" | tr -d '\r' | wc -c)
    rw_txt=$(seconds "$runeweave" ascii --picture "$dir/$pic" "${set_args[@]}" \
      --txt "$out/rw.txt" --html "$out/rw.htm")
    rw_pic=$(seconds "$runeweave" ascii --picture "$dir/$pic" "${set_args[@]}" \
      --txt "$out/rw.txt" --html "$out/rw.htm" -o "$out/rw.png")
    t_jp2a=$(seconds jp2a --width="$cols" "$dir/$pic")
    t_chafa=$(seconds chafa --format=symbols --symbols=ascii --size="${cols}x" --animate=off "$dir/$pic")
    t_img2txt=$(seconds img2txt -W "$cols" -f utf8 "$dir/$pic")
    ratios=$(awk -v r="$rw_txt" -v a="$t_jp2a" -v b="$t_chafa" -v c="$t_img2txt" \
      'BEGIN{printf "jp2a %.1fx, chafa %.1fx, img2txt %.1fx", a/r, b/r, c/r}')
    printf '%-26s %7s %9s %9s %9s %9s %9s   %s\n' "$pic" "$cols" "$rw_txt" "$rw_pic" "$t_jp2a" "$t_chafa" "$t_img2txt" "$ratios"
  done
done
