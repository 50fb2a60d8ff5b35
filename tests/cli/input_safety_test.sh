#!/usr/bin/env bash
# Inputs that are not ordinary files (named pipes, folders) are refused at once instead of
# blocking the command, and links to real files are read through. Everything happens in the
# script's own scratch folder.
source "$(dirname "$0")/cli_checks.sh" "$@"
cli_command=mosaic

mkfifo "$work/pipe"
mkdir "$work/folder"
for option in --picture --mask --text --project; do
  for input in pipe folder; do
    # A reader that blocked would wait here for ever; the time-out turns that into a failure.
    timeout 20 "$bin" mosaic "$option" "$work/$input" -o "$work/out.png" >/dev/null 2>"$work/err"
    rc=$?
    check "$option $input: refused, not waited on" test $rc -ne 0 -a $rc -ne 124
    check "$option $input: one line on stderr" test "$(wc -l <"$work/err")" -eq 1
    check "$option $input: no output" test ! -e "$work/out.png"
  done
done
check "the pipe stays a pipe" test -p "$work/pipe"

# A link to a real picture is read through.
ln -s "$src/data/samples/Runeweave_E.jpg" "$work/linked.jpg"
"$bin" mosaic --picture "$work/linked.jpg" --set SizeBar=1 -o "$work/linked.png" 2>"$work/err"
check "a linked picture is read" test -s "$work/linked.png"

# An icon whose largest picture is cut off: the intact one is used, and the user is told.
python3 - "$work/cut.ico" <<'PY'
import struct, sys
def dib(side):
    header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"\x80\x40\x20\xff" * side * side + b"\0" * (4 * side)
small, large = dib(16), dib(64)
offset = 6 + 2 * 16
entries = struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(small), offset)
entries += struct.pack("<BBBBHHII", 64, 64, 0, 0, 1, 32, len(large), offset + len(small))
data = struct.pack("<HHH", 0, 1, 2) + entries + small + large
open(sys.argv[1], "wb").write(data[:len(data) - len(large) // 2])
PY
"$bin" mosaic --picture "$work/cut.ico" --set SizeBar=1 -o "$work/icon.png" 2>"$work/err"
check "a cut icon still gives a picture" test -s "$work/icon.png"
check "with a warning that it is damaged" grep -q "warning: The icon .* is damaged" "$work/err"
finish
