#!/usr/bin/env bash
# End-to-end checks of `runeweave word`: the picture and placed list, repeatable runs, the
# built-in word list when no text is given, the refusal of short texts and of broken input.
# Usage: word_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"

# One word per line, 80 lines.
for i in $(seq 1 80); do printf 'word%s\r\n' "$(printf '%*s' $((i % 9)) '' | tr ' ' 'x')"; done >"$work/words.txt"

"$bin" word --seed 4 --text "$work/words.txt" -o "$work/a.png" --placed "$work/a.csv" 2>"$work/err"
check "word art exits 0" test $? -eq 0
check "picture has the sample's size" test "$(png_size "$work/a.png")" = "512 512"
check "placed list holds words of the text" grep -qE '^[0-9]+,[0-9]+,000000,"wordx*",[0-9]+,0$' "$work/a.csv"
check "placed list has several words (they may not overlap)" test "$(wc -l <"$work/a.csv")" -gt 5

"$bin" word --seed 4 --text "$work/words.txt" -o "$work/b.png" 2>/dev/null
check "--seed makes runs repeatable" cmp -s "$work/a.png" "$work/b.png"

# No text given: the sample text is sentences, so the built-in word list is written.
"$bin" word --seed 4 -o "$work/s.png" --placed "$work/s.csv" 2>"$work/err"
check "word art without a text exits 0" test $? -eq 0
check "word art without a text writes many words" test "$(wc -l <"$work/s.csv")" -gt 50
tail -n +2 "$work/s.csv" | sed -E 's/^[^"]*"([^"]*)".*$/\1/' | LC_ALL=C sort -u >"$work/s.words"
tr -d '\r' <"$src/data/samples/Lexiweave_words_E.txt" | LC_ALL=C sort -u >"$work/list.words"
check "every word comes from the built-in word list" test -z "$(LC_ALL=C comm -23 "$work/s.words" "$work/list.words")"

"$bin" word --text "$work/words.txt" --set SizeBar3=5 -o "$work/c.png" 2>/dev/null
check "size multiplier applies" test "$(png_size "$work/c.png")" = "256 256"

python3 -c '
import struct, zlib, sys
w, h = 64, 48
raw = b"".join(b"\0" + b"\xff\xff\xff" * w for _ in range(h))
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
' "$work/white.png"
"$bin" word --picture "$work/white.png" --text "$work/words.txt" --placed "$work/w.csv" 2>/dev/null
check "a white picture gets no words" test "$(wc -l <"$work/w.csv")" -eq 1

# Errors: one line on stderr, non-zero exit, no file left behind.
cli_command=word
head -n 64 "$work/words.txt" >"$work/short.txt"
expect_failure "a text of 64 lines is too short" "$work/e1.png" --text "$work/short.txt" -o "$work/e1.png"
check "the refusal names the line count" grep -q 'Number of lines (63) is too few for Word Art' "$work/err"
expect_failure "nothing to write" "$work/e2.png" --text "$work/words.txt"
expect_failure "unknown option" "$work/e3.png" --text "$work/words.txt" --rows x -o "$work/e3.png"
expect_failure "missing picture" "$work/e4.png" --picture "$work/none.png" --text "$work/words.txt" -o "$work/e4.png"

finish
