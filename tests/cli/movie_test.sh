#!/usr/bin/env bash
# End-to-end checks of `runeweave movie` and of scripts/render-farm.sh on small movies made
# here with ffmpeg.
# Usage: movie_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"
export HOME=$work  # GNU parallel and ffmpeg keep nothing outside the scratch folder

ffmpeg -v error -nostdin -f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=frequency=330 \
  -frames:v 40 -shortest -c:v mjpeg -c:a pcm_s16le "$work/clip.avi"
frame_count() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
stream_field() { ffprobe -v error -select_streams "$2" -show_entries "stream=$3" -of csv=p=0 "$1" | head -1; }

"$bin" movie --input "$work/clip.avi" --seed 4 --codec FFV1 --first 10 --last 20 \
  --set SpinRate=12 -o "$work/range.avi" 2>"$work/err"
check "a frame range renders" test $? -eq 0
check "frames 10 to 20 are eleven frames" test "$(frame_count "$work/range.avi")" = 11
check "the movie plays at SpinRate" test "$(stream_field "$work/range.avi" v:0 r_frame_rate)" = 12/1
check "the source's sound comes along" test "$(stream_field "$work/range.avi" a:0 codec_type)" = audio
check "no picture file beside the movie" test "$(ls "$work" | grep -c '\.png$')" = 0

"$bin" movie --input "$work/clip.avi" --set VidRadio2=1 --last 5 -o "$work/ascii.mp4" 2>/dev/null
check "ASCII art as browser MP4" test "$(stream_field "$work/ascii.mp4" v:0 codec_name)" = h264

"$bin" movie --still "$src/data/samples/Runeweave_E.jpg" --set LastEdit=6 --set SizeBar=3 \
  -o "$work/still.avi" 2>/dev/null
check "a still picture repeats for End frames" test "$(frame_count "$work/still.avi")" = 6

# Pieces rendered apart join into the frames of one run.
"$bin" movie --input "$work/clip.avi" --seed 9 --set ChaoticBar=15 --codec FFV1 --threads 1 \
  -o "$work/whole.avi" 2>/dev/null
bash "$src/scripts/render-farm.sh" --runeweave "$bin" --pieces 3 --input "$work/clip.avi" --seed 9 \
  --set ChaoticBar=15 --codec FFV1 -o "$work/farm.avi" 2>"$work/farm.err"
check "render-farm.sh exits 0" test $? -eq 0
ffmpeg -v error -nostdin -i "$work/whole.avi" -map 0:v -f framemd5 - | grep -v '^#' >"$work/whole.md5"
ffmpeg -v error -nostdin -i "$work/farm.avi" -map 0:v -f framemd5 - | grep -v '^#' >"$work/farm.md5"
check "three pieces hold all 40 frames" test "$(wc -l <"$work/farm.md5")" = 40
check "three pieces joined give the frames of one run" \
  cmp -s <(cut -d, -f6 "$work/whole.md5") <(cut -d, -f6 "$work/farm.md5")

# The same from an MPEG program stream, which starts at a time other than 0 and has no index.
ffmpeg -v error -nostdin -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 40 -c:v mpeg2video "$work/clip.mpg"
"$bin" movie --input "$work/clip.mpg" --seed 9 --codec FFV1 -o "$work/whole-ps.avi" 2>/dev/null
bash "$src/scripts/render-farm.sh" --runeweave "$bin" --pieces 3 --input "$work/clip.mpg" --seed 9 \
  --codec FFV1 -o "$work/farm-ps.avi" 2>"$work/farm.err"
check "render-farm.sh on a program stream exits 0" test $? -eq 0
ffmpeg -v error -nostdin -i "$work/whole-ps.avi" -map 0:v -f framemd5 - | grep -v '^#' >"$work/whole-ps.md5"
ffmpeg -v error -nostdin -i "$work/farm-ps.avi" -map 0:v -f framemd5 - | grep -v '^#' >"$work/farm-ps.md5"
check "a program stream in three pieces holds all 40 frames" test "$(wc -l <"$work/farm-ps.md5")" = 40
check "a program stream's pieces joined give the frames of one run" \
  cmp -s <(cut -d, -f6 "$work/whole-ps.md5") <(cut -d, -f6 "$work/farm-ps.md5")

# Errors: one line on stderr, non-zero exit, no file left behind.
cli_command=movie
printf 'RIFF....AVI garbage, no movie' >"$work/corrupt.avi"
expect_failure "corrupt movie" "$work/e1.avi" --input "$work/corrupt.avi" -o "$work/e1.avi"
check "corrupt movie: the message names the file" grep -q "corrupt.avi" "$work/err"
printf '1,0,12,0,0\n2,50,big,0,0\n' >"$work/broken.fx"
expect_failure "broken effects line" "$work/e2.avi" --input "$work/clip.avi" --fx "$work/broken.fx" -o "$work/e2.avi"
check "broken effects line: the message names the line" grep -q "line 2" "$work/err"
expect_failure "no source" "$work/e3.avi" -o "$work/e3.avi"
expect_failure "unknown codec" "$work/e4.avi" --input "$work/clip.avi" --codec XYZW -o "$work/e4.avi"
expect_failure "unknown movie format" "$work/e5.gif" --input "$work/clip.avi" -o "$work/e5.gif"
expect_failure "vector art of a movie" "$work/e7.pdf" --input "$work/clip.avi" -o "$work/e7.avi" --pdf "$work/e7.pdf"
check "vector art of a movie: no movie either" test ! -e "$work/e7.avi"
expect_failure "End before Begin" "$work/e6.avi" --input "$work/clip.avi" --first 9 --last 3 -o "$work/e6.avi"

finish
