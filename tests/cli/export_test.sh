#!/usr/bin/env bash
# End-to-end checks of the vector exports --pdf, --emf and --svg on the engine commands.
# Usage: export_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"

have() { command -v "$1" >/dev/null 2>&1; }
pdf_field() { pdfinfo "$1" 2>/dev/null | sed -n "s/^$2: *//p"; }
emf_signature() { dd if="$1" bs=1 skip=40 count=4 2>/dev/null; }
emf_type() { od -An -tu4 -N4 "$1" | tr -d ' '; }

# One of each from the sample mosaic, with the picture beside them.
"$bin" mosaic --seed 5 -o "$work/m.png" --pdf "$work/m.pdf" --emf "$work/m.emf" \
  --svg "$work/m.svg" 2>"$work/err"
check "mosaic with every vector export exits 0" test $? -eq 0
check "the PDF is a PDF" test "$(head -c 5 "$work/m.pdf")" = "%PDF-"
check "the metafile starts with its header record" test "$(emf_type "$work/m.emf")" = 1
check "the metafile carries the EMF signature" test "$(emf_signature "$work/m.emf")" = " EMF"
check "the SVG is the result plus its margin" grep -q 'width="544px" height="544px"' "$work/m.svg"
if have pdfinfo; then
  # 512 + 2 x 16 by 512 + 3 x 16 pixels at 96 per inch
  check "the PDF page is the result plus its pads" test "$(pdf_field "$work/m.pdf" "Page size")" = "408 x 420 pts"
  check "the PDF has its title" test "$(pdf_field "$work/m.pdf" Title)" = "Runeweave Pro document page 1/1"
fi
if have pdftotext; then
  check "the PDF text can be extracted" test -n "$(pdftotext "$work/m.pdf" - | tr -d ' \n\f')"
fi

# Divisions: N x N files numbered down each column, and no undivided file.
"$bin" mosaic --seed 5 --set DivBar=2 --pdf "$work/d.pdf" --emf "$work/d.emf" --svg "$work/d.svg" 2>/dev/null
check "divided export exits 0" test $? -eq 0
for ext in pdf emf svg; do
  check "four $ext pieces" test -e "$work/d_1.$ext" -a -e "$work/d_2.$ext" -a -e "$work/d_3.$ext" -a -e "$work/d_4.$ext"
  check "no undivided $ext" test ! -e "$work/d.$ext"
done
if have pdfinfo; then
  check "piece 2 of 4 says so" test "$(pdf_field "$work/d_2.pdf" Title)" = "Runeweave Pro document page 2/4"
fi

# Only the last extension goes.
"$bin" mosaic --pdf "$work/report.final.pdf" 2>/dev/null
check "report.final.pdf keeps its inner point" test -e "$work/report.final.pdf" -a ! -e "$work/report.pdf"

# The other engines fill the placed list for the exports too.
"$bin" ascii --seed 5 --pdf "$work/a.pdf" 2>/dev/null
check "ascii writes a PDF alone" test -s "$work/a.pdf"
"$bin" textart --seed 5 --emf "$work/t.emf" 2>/dev/null
check "textart writes a metafile alone" test "$(emf_signature "$work/t.emf")" = " EMF"
for i in $(seq 1 80); do printf 'word%s\r\n' "$i"; done >"$work/words.txt"
"$bin" word --seed 5 --text "$work/words.txt" --svg "$work/w.svg" 2>/dev/null
check "word writes an SVG alone" grep -q '<svg' "$work/w.svg"

# The metafile opens again as a source picture: the result plus its margin, on white.
"$bin" ascii --picture "$work/m.emf" --set SizeBar=1 -o "$work/from-emf.png" 2>"$work/err"
check "an exported metafile is a source picture" test -s "$work/from-emf.png"
check "read back at its frame's size" test "$(png_size "$work/from-emf.png")" = "544 544"
head -c 300 "$work/m.emf" >"$work/cut.emf"
cli_command=ascii
expect_failure "a cut metafile" "$work/cut.png" --picture "$work/cut.emf" -o "$work/cut.png"
check "a cut metafile: the message names the file" grep -q "cut.emf" "$work/err"

# Errors: a missing folder stops the command before anything is written.
"$bin" mosaic -o "$work/e.png" --pdf "$work/nope/e.pdf" >/dev/null 2>"$work/err"
check "missing PDF folder: non-zero exit" test $? -ne 0
check "missing PDF folder: one line on stderr" test "$(wc -l <"$work/err")" -eq 1
check "missing PDF folder: the picture is not written either" test ! -e "$work/e.png"
"$bin" mosaic --set DivBar=3 --pdf "$work/s.pdf" --emf "$work/nope/e.emf" >/dev/null 2>&1
check "missing metafile folder: the PDF pieces are not written either" test ! -e "$work/s_1.pdf"
"$bin" mosaic --pdf >/dev/null 2>&1
check "--pdf without a file fails" test $? -ne 0
check "no staging files are left" test -z "$(find "$work" -name '.rw-staged-*' -o -name '*.part-*')"

finish
