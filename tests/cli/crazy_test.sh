#!/usr/bin/env bash
# End-to-end checks of `runeweave crazy`: the picture, the placed list and the vector files,
# repeatable runs, the sliders by --set, and broken input.
# Usage: crazy_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"

"$bin" --help >"$work/help" 2>&1
check "the usage lists the command" grep -qE '^  crazy +crazy characters' "$work/help"

"$bin" crazy --seed 4 -o "$work/a.png" --placed "$work/a.csv" --svg "$work/a.svg" 2>"$work/err"
check "crazy exits 0" test $? -eq 0
check "picture has the sample's size" test "$(png_size "$work/a.png")" = "512 512"
check "placed list holds single characters at 24 points" \
  grep -qE '^[0-9]+,[0-9]+,[0-9A-F]{6},".",24,0$' "$work/a.csv"
check "placed list has many characters" test "$(wc -l <"$work/a.csv")" -gt 200
check "the SVG draws the characters" grep -q 'href="#glyph' "$work/a.svg"

"$bin" crazy --seed 4 -o "$work/b.png" --placed "$work/b.csv" 2>/dev/null
check "--seed makes runs repeatable" cmp -s "$work/a.png" "$work/b.png"
check "--seed repeats the placed list" cmp -s "$work/a.csv" "$work/b.csv"

"$bin" crazy --seed 4 --set FontSizeBar4=60 --set AmountBar=20 --set CBShade=1 \
  --set RB1=1 --set HSVBox=#FF0000 --set TransBar=0 --placed "$work/c.csv" 2>/dev/null
check "sliders apply: fewer, larger characters" test "$(wc -l <"$work/c.csv")" -lt 60
check "sliders apply: the selected colour" grep -qE '^[0-9]+,[0-9]+,FF0000,".",60,0$' "$work/c.csv"
check "sliders apply: a shade before each character" grep -qE '^[0-9]+,[0-9]+,484848,' "$work/c.csv"

if command -v pdftotext >/dev/null; then
  "$bin" crazy --seed 5 --set AmountBar=10 --pdf "$work/d.pdf" --placed "$work/d.csv" 2>/dev/null
  check "the PDF holds the characters as text" \
    test "$(pdftotext "$work/d.pdf" - | tr -d ' \n\f' | wc -c)" -ge "$(($(wc -l <"$work/d.csv") - 1))"
fi

# Errors: one line on stderr, non-zero exit, no file left behind.
cli_command=crazy
expect_failure "nothing to write" "$work/e1.png"
expect_failure "unknown control" "$work/e2.png" --set NoSuchBar=3 -o "$work/e2.png"
expect_failure "missing picture" "$work/e3.png" --picture "$work/none.png" -o "$work/e3.png"

finish
