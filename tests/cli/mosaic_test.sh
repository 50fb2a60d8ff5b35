#!/usr/bin/env bash
# End-to-end checks of `runeweave mosaic` on the built-in samples and on broken input.
# Usage: mosaic_test.sh RUNEWEAVE_BINARY SOURCE_DIR
set -u
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export RUNEWEAVE_HOME=$work/home
failures=0

check() {  # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"; }

# The built-in sample, every output the command offers.
"$bin" mosaic --seed 7 -o "$work/a.png" --placed "$work/a.csv" --rows "$work/a.txt" 2>"$work/err"
check "sample mosaic exits 0" test $? -eq 0
check "sample mosaic writes a PNG of the picture size" test "$(png_size "$work/a.png")" = "512 512"
check "placed CSV has its header" test "$(head -1 "$work/a.csv")" = "X,Y,Color,Text,Size,Angle"
check "placed CSV rows carry hex colours and quoted text" \
  grep -qE '^-?[0-9]+,-?[0-9]+,[0-9A-F]{6},".*",[0-9]+,0$' "$work/a.csv"
check "rows file starts with the statistics" grep -q $'^Number of characters: [0-9]*\r$' "$work/a.txt"
check "rows file lines end in CR LF" test "$(head -3 "$work/a.txt" | grep -c $'\r$')" = 3
check "nothing written to the home folder" test ! -e "$work/home/Pictures/Runewoven_text.txt"

# Same seed, same picture (random fonts and chaos included).
"$bin" mosaic --seed 3 --set FontChangeBar=5 --set ChaoticBar=9 -o "$work/s1.png" 2>/dev/null
"$bin" mosaic --seed 3 --set FontChangeBar=5 --set ChaoticBar=9 -o "$work/s2.png" 2>/dev/null
check "--seed makes runs repeatable" cmp -s "$work/s1.png" "$work/s2.png"

# Other formats by extension, size multiplier applied.
"$bin" mosaic --set SizeBar=5 -o "$work/b.jpg" 2>/dev/null
check "JPEG output by extension" test "$(head -c 3 "$work/b.jpg" | od -An -tx1 | tr -d ' ')" = "ffd8ff"
"$bin" mosaic --set SizeBar=5 -o "$work/b.bmp" 2>/dev/null
check "BMP output by extension" test "$(head -c 2 "$work/b.bmp")" = "BM"

# Errors: one line on stderr, non-zero exit, no file left behind.
expect_failure() {  # expect_failure DESCRIPTION OUTPUT_FILE ARGS...
  local what=$1 out=$2
  shift 2
  "$bin" mosaic "$@" >/dev/null 2>"$work/err"
  local rc=$?
  check "$what: non-zero exit" test $rc -ne 0
  check "$what: one line on stderr" test "$(wc -l <"$work/err")" -eq 1
  check "$what: no output file" test ! -e "$out"
}
expect_failure "missing picture" "$work/e1.png" --picture "$work/none.jpg" -o "$work/e1.png"
printf 'not a picture' >"$work/garbage.png"
expect_failure "garbage picture" "$work/e2.png" --picture "$work/garbage.png" -o "$work/e2.png"
expect_failure "unknown control" "$work/e3.png" --set NoSuchBar=3 -o "$work/e3.png"
expect_failure "bad value" "$work/e4.png" --set SizeBar=big -o "$work/e4.png"
expect_failure "unknown extension" "$work/e5.gif" -o "$work/e5.gif"
expect_failure "missing output folder" "$work/nope/e6.png" -o "$work/nope/e6.png"
expect_failure "later output fails" "$work/e7.png" -o "$work/e7.png" --placed "$work/nope/e7.csv"
: >"$work/empty.txt"
expect_failure "text without characters" "$work/e8.png" --text "$work/empty.txt" -o "$work/e8.png"
expect_failure "circular text refused" "$work/e9.png" --set CircBox=1 -o "$work/e9.png"
expect_failure "unknown option" "$work/e10.png" --frobnicate -o "$work/e10.png"

# A failing run leaves an existing result alone.
cp "$work/a.png" "$work/keep.png"
"$bin" mosaic -o "$work/keep.png" --placed "$work/nope/x.csv" 2>/dev/null
check "failed run keeps the old output" cmp -s "$work/a.png" "$work/keep.png"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
