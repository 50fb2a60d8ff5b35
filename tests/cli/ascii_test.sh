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

# One result whatever is asked for: the text and HTML of a seed are the same alone, together,
# with the picture drawn, on one thread and on the plain path; for the small sample picture,
# a large JPEG and a monospaced face (a finer grid than the size suggests).
/usr/bin/python3 -c '
import sys
from PIL import Image
w, h = 2400, 1600
img = Image.radial_gradient("L").resize((w, h)).convert("RGB")
noise = Image.effect_noise((w, h), 60).convert("RGB")
Image.blend(img, noise, 0.35).save(sys.argv[1], quality=95)
' "$work/large.jpg"
"$bin" ascii --set FontSizeBar2=9 --save-project "$work/mono.mpr" 2>/dev/null
sed -i 's/^Name=.*/Name=Liberation Mono/' "$work/mono.mpr"
for case in "sample|" "large|--picture $work/large.jpg --set SizeBar2=5" \
            "mono|--project $work/mono.mpr --set SizeBar2=20 --set VarianceBar=30"; do
  name=${case%%|*}
  read -r -a args <<<"${case#*|}"
  run() { "$bin" ascii --seed 5 "${args[@]}" "$@" 2>/dev/null; }
  run --txt "$work/$name-1.txt"
  run --txt "$work/$name-2.txt" --html "$work/$name-2.htm"
  run --txt "$work/$name-3.txt" --html "$work/$name-3.htm" -o "$work/$name-3.png"
  RUNEWEAVE_THREADS=1 run --txt "$work/$name-4.txt" --html "$work/$name-4.htm"
  RUNEWEAVE_PLAIN=1 run --txt "$work/$name-5.txt" --html "$work/$name-5.htm" -o "$work/$name-5.png"
  check "$name: a text result was written" test -s "$work/$name-1.txt"
  for i in 2 3 4 5; do
    check "$name: text of run $i is the text alone" cmp -s "$work/$name-1.txt" "$work/$name-$i.txt"
  done
  for i in 3 4 5; do
    check "$name: HTML of run $i is the HTML of run 2" cmp -s "$work/$name-2.htm" "$work/$name-$i.htm"
  done
  check "$name: the plain path draws the same picture" /usr/bin/python3 -c '
import sys
from PIL import Image
a, b = Image.open(sys.argv[1]), Image.open(sys.argv[2])
sys.exit(0 if a.size == b.size and a.tobytes() == b.tobytes() else 1)
' "$work/$name-3.png" "$work/$name-5.png"
done

mkdir "$work/f"
"$bin" ascii --txt "$work/f/f.txt" --html "$work/missing/f.htm" >/dev/null 2>"$work/err"
check "an HTML file that cannot be written fails the command" test $? -ne 0
check "the failure names the file" grep -q "missing/f.htm" "$work/err"
check "and leaves no other result behind" test -z "$(ls -A "$work/f")"

"$bin" ascii --seed 1 >/dev/null 2>"$work/err"
check "nothing to write is an error" test $? -ne 0

finish
