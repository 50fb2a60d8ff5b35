#!/usr/bin/env bash
# End-to-end checks of `runeweave mosaic` on the built-in samples and on broken input.
# Usage: mosaic_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"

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

# Circular text: the spiral turns its characters and keeps them on the picture.
"$bin" mosaic --seed 3 --set CircBox=1 -o "$work/spiral.png" --placed "$work/spiral.csv" 2>/dev/null
check "circular text exits 0" test $? -eq 0
check "circular text turns its characters" grep -qE ',[0-9]+,[1-9][0-9]*$' "$work/spiral.csv"

# Other formats by extension, size multiplier applied.
"$bin" mosaic --set SizeBar=5 -o "$work/b.jpg" 2>/dev/null
check "JPEG output by extension" test "$(head -c 3 "$work/b.jpg" | od -An -tx1 | tr -d ' ')" = "ffd8ff"
"$bin" mosaic --set SizeBar=5 -o "$work/b.bmp" 2>/dev/null
check "BMP output by extension" test "$(head -c 2 "$work/b.bmp")" = "BM"

# Errors: one line on stderr, non-zero exit, no file left behind.
cli_command=mosaic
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
expect_failure "circular text has no rows" "$work/e9.png" --set CircBox=1 -o "$work/e9.png" --rows "$work/e9.txt"
expect_failure "unknown option" "$work/e10.png" --frobnicate -o "$work/e10.png"

# A failing run leaves an existing result alone.
cp "$work/a.png" "$work/keep.png"
"$bin" mosaic -o "$work/keep.png" --placed "$work/nope/x.csv" 2>/dev/null
check "failed run keeps the old output" cmp -s "$work/a.png" "$work/keep.png"

# Every picture format goes through the same loader; the content decides, not the name.
images=$src/tests/data/images
for pic in icon.ico rgba.tif transparent.png exif_orient6.jpg; do
  "$bin" mosaic --picture "$images/$pic" --set SizeBar=40 --set FontSizeBar=8 -o "$work/f.png" 2>"$work/err"
  check "picture $pic is read" test $? -eq 0
done
check "an Exif-turned JPEG keeps its upright size" test "$(png_size "$work/f.png")" = "64 128"
cp "$images/icon.ico" "$work/icon.png"
"$bin" mosaic --picture "$work/icon.png" -o "$work/f.png" 2>/dev/null
check "an icon named .png is still read" test $? -eq 0

# Colour correction through --set changes the picture.
"$bin" mosaic --seed 4 -o "$work/c0.png" 2>/dev/null
"$bin" mosaic --seed 4 --set BrightnessBar=60 --set SaturationBar=-100 -o "$work/c1.png" 2>/dev/null
check "colour correction changes the result" test -s "$work/c1.png" -a -n "$(cmp "$work/c0.png" "$work/c1.png")"

# Textures: by shipped name or by file; an opacity of 255 shows the mosaic unchanged.
"$bin" mosaic --seed 4 --texture t_paper -o "$work/t1.png" 2>"$work/err"
check "--texture t_paper exits 0" test $? -eq 0
check "--texture changes the picture" test -n "$(cmp "$work/c0.png" "$work/t1.png")"
check "--texture installs the shipped textures" test -f "$work/home/.local/share/Hollin/Runeweave Pro/Textures/t_paper.jpg"
"$bin" mosaic --seed 4 --texture "$src/data/Textures/t_wood.jpg" --set TextureTransBar=255 -o "$work/t2.png" 2>/dev/null
check "--texture with TextureTransBar=255 leaves the mosaic as it was" cmp -s "$work/c0.png" "$work/t2.png"
expect_failure "unknown texture" "$work/t3.png" --texture t_nosuch -o "$work/t3.png"

# The density mask: sizes follow the mask instead of being all alike.
"$bin" mosaic --seed 4 --set MatchBox=3 --placed "$work/m0.csv" 2>/dev/null
"$bin" mosaic --seed 4 --mask "$src/data/Masks/BallMask.jpg" --placed "$work/m1.csv" 2>/dev/null
check "--mask exits 0" test $? -eq 0
check "an untouched mask gives one size" test "$(tail -n +2 "$work/m0.csv" | awk -F, '{print $(NF-1)}' | sort -u | wc -l)" -eq 1
check "--mask gives many sizes" test "$(tail -n +2 "$work/m1.csv" | awk -F, '{print $(NF-1)}' | sort -u | wc -l)" -gt 3
expect_failure "mask that is no picture" "$work/m2.png" --mask "$work/garbage.png" -o "$work/m2.png"

# Web page text from a server on this machine.
mkdir -p "$work/www"
printf '<html><body>\r\nQuokka, wombat 2024!\r\n<br>\r\n</body></html>\r\n' >"$work/www/page.html"
python3 - "$work/www" >"$work/port" 2>/dev/null <<'PY' &
import http.server, os, socketserver, sys
os.chdir(sys.argv[1])
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        with open("../requests", "a") as log:
            print(self.path, file=log)
        super().do_GET()
with socketserver.TCPServer(("127.0.0.1", 0), Quiet) as server:
    print(server.server_address[1], flush=True)
    server.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
"$bin" mosaic --url "http://127.0.0.1:$port/page.html" --rows "$work/w.txt" -o "$work/w.png" 2>"$work/err"
check "--url exits 0" test $? -eq 0
check "--url writes the page's words" grep -q 'Quokka wombat' "$work/w.txt"
check "--url leaves the markup out" test -z "$(grep -e html -e body "$work/w.txt")"
expect_failure "--url page missing" "$work/w1.png" --url "http://127.0.0.1:$port/none.html" -o "$work/w1.png"
check "--url page missing says why" grep -q 'did not send' "$work/err"
expect_failure "--url other scheme" "$work/w2.png" --url "file:///etc/passwd" -o "$work/w2.png"
expect_failure "--url with --text" "$work/w3.png" --url "http://127.0.0.1:$port/page.html" --text "$work/empty.txt" -o "$work/w3.png"

# The URL box of the panel: the page is fetched once, and a page that cannot be read fails.
: >"$work/requests"
"$bin" mosaic --set URLBox=1 --set "URL=http://127.0.0.1:$port/page.html" --rows "$work/u.txt" 2>"$work/err"
check "URLBox exits 0" test $? -eq 0
check "URLBox writes the page's words" grep -q 'Quokka wombat' "$work/u.txt"
check "URLBox fetches the page once" test "$(grep -c page.html "$work/requests")" -eq 1
expect_failure "URLBox page missing" "$work/u1.png" --set URLBox=1 --set "URL=http://127.0.0.1:$port/none.html" -o "$work/u1.png"
check "URLBox page missing says why" grep -q 'did not send its content' "$work/err"
expect_failure "URLBox server gone" "$work/u2.png" --set URLBox=1 --set "URL=http://127.0.0.1:1/page.html" -o "$work/u2.png"
check "URLBox server gone says why" grep -q 'could not be reached' "$work/err"

# A page of millions of short lines keeps its first 32767 lines of words, under a memory limit.
yes 'ab cd' | head -c 15M >"$work/www/lines.html"
(ulimit -v $((1024 * 1024)) && exec "$bin" mosaic --url "http://127.0.0.1:$port/lines.html" --rows "$work/l.txt") 2>"$work/err"
check "a page of short lines works under a memory limit" test $? -eq 0
check "its words are written" grep -q 'ab cd' "$work/l.txt"
kill $server 2>/dev/null

finish
