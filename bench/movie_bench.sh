#!/usr/bin/env bash
# Times `runeweave movie` end to end (decoding, rendering every frame, encoding) on a
# 10-second 640 x 480 movie of FFmpeg's test pattern at 25 fps (250 frames), as ASCII art
# and as a text mosaic at the panel's defaults, written as MJPEG in AVI and as H.264 in MP4.
# Prints frames per second (wall clock, best of RUNS), frames per CPU-second (user + system
# time of all threads: what one core does, whatever else the machine runs) and the peak
# memory of the run (/usr/bin/time -v, maximum resident set size).
#
#   bench/movie_bench.sh [BUILD_DIR] [RUNS]        (defaults: build, 3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
runeweave=$build/src/runeweave
[ -x "$runeweave" ] || { echo "needs $runeweave (build the runeweave target)"; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (scripts/setup.sh)"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export RUNEWEAVE_HOME=$out/home

ffmpeg -v error -nostdin -f lavfi -i testsrc=size=640x480:rate=25 -frames:v 250 \
  -c:v libx264 -pix_fmt yuv420p "$out/source.mp4"
frames=250

printf '%-12s %-10s %10s %12s %10s\n' engine output "frames/s" "frames/CPU-s" "peak MB"
for engine in ascii mosaic; do
  case $engine in
    ascii) art=(--set VidRadio2=1) ;;
    mosaic) art=(--set VidRadio1=1) ;;
  esac
  for output in mjpeg.avi h264.mp4; do
    best=
    bestcpu=
    peak=0
    for ((i = 0; i < runs; ++i)); do
      /usr/bin/time -v -o "$out/time" "$runeweave" movie --input "$out/source.mp4" "${art[@]}" \
        --codec MJPG --seed 1 -o "$out/$output" 2>/dev/null
      seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (k = 1; k <= n; ++k) s = s * 60 + p[k]; print s}' "$out/time")
      kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$out/time")
      cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$out/time")
      bestcpu=$(awk -v a="${bestcpu:-1e9}" -v b="$cpu" 'BEGIN {print (b < a) ? b : a}')
      best=$(awk -v a="${best:-1e9}" -v b="$seconds" 'BEGIN {print (b < a) ? b : a}')
      [ "$kb" -gt "$peak" ] && peak=$kb
    done
    written=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
      -of csv=p=0 "$out/$output")
    [ "$written" = "$frames" ] || { echo "$engine $output wrote $written frames, not $frames"; exit 1; }
    awk -v e="$engine" -v o="$output" -v n="$frames" -v s="$best" -v c="$bestcpu" -v kb="$peak" \
      'BEGIN {printf "%-12s %-10s %10.1f %12.1f %10.0f\n", e, o, n / s, n / c, kb / 1024}'
  done
done
