#!/usr/bin/env bash
# Inputs built to exhaust memory: a huge text and tiny pictures that claim to be huge. Under
# a memory limit the command either works or fails with a clear message, never aborts.
source "$(dirname "$0")/cli_checks.sh" "$@"
cli_command=mosaic
limit_kb=$((1024 * 1024))  # 1 GB of address space

limited() {  # limited ARGS...: runeweave under the limit; sets $rc
  (ulimit -v "$limit_kb" && exec "$bin" "$@") >/dev/null 2>"$work/err"
  rc=$?
}

# 200 MB of short lines: the text holds its first 32767 lines.
yes 'A few short words' | head -c 200M >"$work/huge.txt"
limited mosaic --text "$work/huge.txt" --set SizeBar=2 --rows "$work/rows.txt"
check "a 200 MB text works under the limit" test $rc -eq 0
check "its rows hold the text" grep -q 'A few' "$work/rows.txt"

# An RLE8 BMP of about a kilobyte claiming 20000 x 20000 pixels.
python3 - "$work/rle.bmp" <<'PY'
import struct, sys
data = b"\xff\x01" * 500 + b"\x00\x01"
palette = b"\x00\x00\x00\x00" * 256
offset = 14 + 40 + len(palette)
header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
info = struct.pack("<IiiHHIIiiII", 40, 20000, 20000, 1, 8, 1, len(data), 2835, 2835, 256, 0)
open(sys.argv[1], "wb").write(header + info + palette + data)
PY
# A real JPEG whose header is changed to claim 20000 x 20000 pixels.
python3 - "$src/data/samples/Runeweave_E.jpg" "$work/claim.jpg" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
i = 2
while data[i + 1] not in (0xC0, 0xC1, 0xC2):
    i += 2 + struct.unpack(">H", data[i + 2:i + 4])[0]
data[i + 5:i + 9] = struct.pack(">HH", 20000, 20000)
open(sys.argv[2], "wb").write(data)
PY
for bomb in rle.bmp claim.jpg; do
  limited mosaic --picture "$work/$bomb" -o "$work/out.png"
  check "$bomb: refused" test $rc -eq 1
  check "$bomb: says the file is damaged" grep -q 'damaged' "$work/err"
  check "$bomb: one line on stderr" test "$(wc -l <"$work/err")" -eq 1
done
check "no output was written" test ! -e "$work/out.png"

# A run larger than the memory there is fails with a clear message too.
limit_kb=$((350 * 1024))
limited mosaic --set SizeBar=160 -o "$work/big.png"
check "a run too large for the limit fails cleanly" test $rc -eq 1
check "it says memory ran out" grep -qi 'memory' "$work/err"
finish
