#!/usr/bin/env bash
# End-to-end checks of `runeweave textart`: the three results, own and fixed characters,
# HTML escaping, the size guard and the refusals.
# Usage: textart_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"

fonts=(--macro-font "Liberation Sans" --micro-font "Liberation Mono")
rows() { sed -n '/^<pre>\r$/,/^<\/pre>\r$/p' "$1" | sed '1d;$d'; }

"$bin" textart --set ASCIIText=Hi "${fonts[@]}" --txt "$work/a.txt" --html "$work/a.htm" -o "$work/a.png" 2>"$work/err"
check "text art exits 0" test $? -eq 0
check "text rows end in CR LF" test "$(grep -c $'\r$' "$work/a.txt")" -eq "$(wc -l <"$work/a.txt")"
check "text rows are all equally long" test "$(tr -d '\r' <"$work/a.txt" | awk '{print length($0)}' | sort -u | wc -l)" -eq 1
check "text is made of x and spaces" test -z "$(tr -d '\r\n x' <"$work/a.txt")"
check "text has ink" grep -q x "$work/a.txt"
check "HTML rows are the text rows" test "$(rows "$work/a.htm")" = "$(cat "$work/a.txt")"
check "HTML starts with the page head" test "$(head -1 "$work/a.htm")" = $'<html>\r'
check "picture written" test "$(head -c 4 "$work/a.png" | tail -c 3)" = "PNG"

"$bin" textart --set 'ASCIIText=<&>' --set OwnChrRadio=1 "${fonts[@]}" --txt "$work/b.txt" --html "$work/b.htm" 2>/dev/null
check "own characters stay raw in the text" grep -q '<' "$work/b.txt"
check "own characters are escaped in the HTML" test "$(rows "$work/b.htm" | grep -c '&lt;')" -gt 0
check "no raw markup in the HTML rows" test "$(rows "$work/b.htm" | grep -c '[<>]')" -eq 0

"$bin" textart --set ASCIIText=Hi --set CharEdit=xyz --save-project "$work/p.mpr" "${fonts[@]}" --txt "$work/c.txt" 2>/dev/null
check "only the first character of CharEdit is used" test -z "$(tr -d '\r\n x' <"$work/c.txt")"

"$bin" textart --seed 9 --set ASCIIText=Rw --txt "$work/d1.txt" 2>/dev/null
"$bin" textart --seed 9 --set ASCIIText=Rw --txt "$work/d2.txt" 2>/dev/null
check "the random fonts follow --seed" cmp -s "$work/d1.txt" "$work/d2.txt"

# Errors: one line on stderr, non-zero exit, no file left behind.
cli_command=textart
long=$(printf '%0256d' 0)
expect_failure "256 characters" "$work/e1.txt" --set "ASCIIText=$long" "${fonts[@]}" --txt "$work/e1.txt"
expect_failure "empty CharEdit" "$work/e2.txt" --set ASCIIText=Hi --set CharEdit= "${fonts[@]}" --txt "$work/e2.txt"
expect_failure "too large" "$work/e3.txt" --set ASCIIText=WWWWWWWWWWWWWWWWWWWW --set MacroSizeBar=256 --set MicroSizeBar=48 "${fonts[@]}" --txt "$work/e3.txt"
check "too large says so" grep -q 'Bitmap too large. Please try smaller values.' "$work/err"
expect_failure "unknown font" "$work/e4.txt" --set ASCIIText=Hi --macro-font "No Such Face" --txt "$work/e4.txt"
expect_failure "nothing to write" "$work/e5.txt" --set ASCIIText=Hi
"$bin" textart --set "ASCIIText=$(printf '%0255d' 0)" "${fonts[@]}" --txt "$work/f.txt" 2>/dev/null
check "255 characters run" test -s "$work/f.txt"

finish
