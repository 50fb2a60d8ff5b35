#!/usr/bin/env bash
# End-to-end checks of `runeweave ascii`: the three results, block mode, the export rules.
# Usage: ascii_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"

"$bin" ascii --seed 1 -o "$work/a.png" --txt "$work/a.txt" --html "$work/a.htm" 2>/dev/null
check "character mode exits 0" test $? -eq 0
check "text result has CR LF lines" test "$(grep -c $'\r$' "$work/a.txt")" -eq "$(wc -l <"$work/a.txt")"
check "text result has no byte-order mark" test "$(head -c 3 "$work/a.txt" | od -An -tx1 | tr -d ' ')" != "efbbbf"
check "HTML result starts with the page head" test "$(head -1 "$work/a.htm")" = $'<html>\r'
check "HTML result declares its UTF-8 encoding" test "$(sed -n 3p "$work/a.htm")" = $'<meta charset="utf-8" />\r'
check "HTML result ends with the page tail" test "$(tail -1 "$work/a.htm")" = $'</html>\r'
check "HTML rows carry colour spans" grep -qE '<font color=[0-9A-F]{6}>' "$work/a.htm"

"$bin" ascii --seed 1 --set HTMLBox=1 --set CutOffBar=0 --set CoverBar=50 --txt "$work/b.txt" --html "$work/b.htm" 2>/dev/null
check "text only: no picture needed, exits 0" test $? -eq 0
check "HTMLBox keeps < and > out of the text" test "$(grep -c '[<>]' "$work/b.txt")" -eq 0

"$bin" ascii --set BlokBox=1 --set NoteBox=1 --txt "$work/c.txt" --html "$work/c.htm" 2>/dev/null
check "block mode writes an empty text result" test ! -s "$work/c.txt"
check "block mode HTML uses block entities" grep -q '&#9608;' "$work/c.htm"

"$bin" ascii -o "$work/d.tif" 2>/dev/null
check "TIFF output" test "$(head -c 2 "$work/d.tif")" = "II" -o "$(head -c 2 "$work/d.tif")" = "MM"
"$bin" ascii -o "$work/e.jpg" 2>/dev/null
check "JPEG output carries 300 dpi" python3 -c '
import sys
d = open(sys.argv[1], "rb").read(20)
assert d[6:11] == b"JFIF\0" and d[13] == 1 and int.from_bytes(d[14:16], "big") == 300 and int.from_bytes(d[16:18], "big") == 300
' "$work/e.jpg"

# A face narrower than the size suggests (a monospaced one) makes a finer grid than the
# text-only decode first assumes; the result has the same grid as with the picture drawn.
"$bin" ascii --set FontSizeBar2=9 --save-project "$work/mono.mpr" 2>/dev/null
sed -i 's/^Name=.*/Name=Liberation Mono/' "$work/mono.mpr"
mono=(--project "$work/mono.mpr" --set SizeBar2=20 --set FontSizeBar2=9 --set VarianceBar=0)
"$bin" ascii "${mono[@]}" --txt "$work/m1.txt" 2>/dev/null
"$bin" ascii "${mono[@]}" --txt "$work/m2.txt" -o "$work/m2.png" 2>/dev/null
check "monospaced text-only run has the full grid" \
  test "$(wc -l <"$work/m1.txt") $(head -1 "$work/m1.txt" | wc -c)" = "$(wc -l <"$work/m2.txt") $(head -1 "$work/m2.txt" | wc -c)"

mkdir "$work/f"
"$bin" ascii --txt "$work/f/f.txt" --html "$work/missing/f.htm" >/dev/null 2>"$work/err"
check "an HTML file that cannot be written fails the command" test $? -ne 0
check "the failure names the file" grep -q "missing/f.htm" "$work/err"
check "and leaves no other result behind" test -z "$(ls -A "$work/f")"

"$bin" ascii --seed 1 >/dev/null 2>"$work/err"
check "nothing to write is an error" test $? -ne 0

finish
