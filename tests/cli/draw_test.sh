#!/usr/bin/env bash
# End-to-end checks of `runeweave draw`: traced outlines and a picture of strokes become
# line characters in the picture, text and HTML results, and broken input fails cleanly.
# Usage: draw_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"

"$bin" --help >"$work/help" 2>&1
check "the usage lists the command" grep -qE '^  draw +draw art' "$work/help"
check "the usage lists --edges" grep -q -- '--edges' "$work/help"

"$bin" draw --edges -o "$work/a.png" --txt "$work/a.txt" --html "$work/a.htm" \
  --placed "$work/a.csv" 2>"$work/err"
check "draw --edges exits 0" test $? -eq 0
check "picture has the sample's size" test "$(png_size "$work/a.png")" = "512 512"
check "the text holds line characters" grep -q '[|/\\_]' "$work/a.txt"
check "the text has a row per grid row" test "$(wc -l <"$work/a.txt")" -ge 25
check "the HTML page holds the rows" grep -qF "$(grep -m1 '[|]' "$work/a.txt" | sed 's/ *$//')" "$work/a.htm"
check "placed characters are black Courier cells at the grid size" \
  grep -qE '^[0-9]+,[0-9]+,000000,"[^"]+",12,0$' "$work/a.csv"

# Strokes: one vertical bar, a quarter of a cell wide, down the middle of a white picture
# of the sample's size.
python3 - "$work/strokes.bmp" <<'PY'
import struct, sys
w, h = 512, 512
rows = []
for y in range(h):
    row = bytearray(b'\xff' * (w * 3))
    for x in range(253, 259):
        row[x * 3:x * 3 + 3] = b'\x00\x00\x00'
    rows.append(bytes(row))
data = b''.join(reversed(rows))
header = b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[1], 'wb').write(header + info + data)
PY
"$bin" draw --strokes "$work/strokes.bmp" --set FontSizeBar5=24 --txt "$work/s.txt" 2>"$work/err"
check "draw --strokes exits 0" test $? -eq 0
check "a vertical stroke gives one column of bars" \
  test "$(tr -d ' \r\n|' <"$work/s.txt" | wc -c)" -eq 0 -a "$(grep -c '|' "$work/s.txt")" -eq "$(wc -l <"$work/s.txt")"

cli_command=draw
expect_failure "nothing drawn" "$work/e1.png" -o "$work/e1.png"
expect_failure "both sources of lines" "$work/e2.png" --edges --strokes "$work/strokes.bmp" -o "$work/e2.png"
expect_failure "missing strokes file" "$work/e3.png" --strokes "$work/none.png" -o "$work/e3.png"
expect_failure "--strokes without a file" "$work/e4.png" -o "$work/e4.png" --strokes

finish
