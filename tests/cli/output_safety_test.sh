#!/usr/bin/env bash
# Outputs named by links, pipes, folders and kept files: written where they should be, refused
# where they must be, and never replaced by a half-done command. Everything happens in the
# script's own scratch folder.
source "$(dirname "$0")/cli_checks.sh" "$@"
cli_command=ascii
run() { "$bin" ascii --set SizeBar2=3 "$@" 2>"$work/err"; }

# A named pipe is refused, not turned into an ordinary file.
mkfifo "$work/pipe"
expect_failure "a pipe as --txt" "$work/none.txt" --set SizeBar2=3 --txt "$work/pipe"
check "the pipe stays a pipe" test -p "$work/pipe"
check "the message says why" grep -q "not an ordinary file" "$work/err"

# A link is written through: the link stays, the file it points to gets the art.
mkdir "$work/real"
ln -s "$work/real/art.png" "$work/link.png"
run -o "$work/link.png"
check "the link stays a link" test -L "$work/link.png"
check "the file it points to is the picture" test "$(head -c 4 "$work/real/art.png" | tail -c 3)" = "PNG"

# A file the user keeps private stays private when replaced.
printf 'old' >"$work/private.txt"
chmod 600 "$work/private.txt"
run --txt "$work/private.txt"
check "the text was written" test "$(wc -c <"$work/private.txt")" -gt 3
check "its mode is kept" test "$(stat -c %a "$work/private.txt")" = "600"

# A large file is replaced like a small one, its mode kept.
yes 'old line' | head -c 3000000 >"$work/large.htm"
chmod 640 "$work/large.htm"
run --html "$work/large.htm"
check "the large file holds the new page" grep -q '<html>' "$work/large.htm"
check "none of the old page is left" test -z "$(grep -l 'old line' "$work/large.htm")"
check "the large file's mode is kept" test "$(stat -c %a "$work/large.htm")" = "640"

# A file with a second name (a hard link) keeps it: both names see the new text.
printf 'old' >"$work/first.txt"
ln "$work/first.txt" "$work/second.txt"
run --txt "$work/first.txt"
check "the linked file was written" test "$(wc -c <"$work/first.txt")" -gt 3
check "the hard link still joins both names" test "$(stat -c %h "$work/first.txt")" = "2"
check "the other name sees the new text" cmp -s "$work/first.txt" "$work/second.txt"

# One bad output fails the command before any file is replaced.
printf 'old picture' >"$work/keep.png"
mkdir "$work/folder"
expect_failure "a folder as --placed" "$work/none.csv" --set SizeBar2=3 -o "$work/keep.png" --placed "$work/folder"
check "the picture is untouched" test "$(cat "$work/keep.png")" = "old picture"
expect_failure "two outputs naming one file" "$work/same.txt" --set SizeBar2=3 --txt "$work/same.txt" --placed "$work/same.txt"
check "no staging file is left" test -z "$(find "$work" -name '.rw-staged-*')"

# A name at the file system's length limit is written: staging names stay short.
long=$(printf 'n%.0s' $(seq 251)).txt
run --txt "$work/$long"
check "a 255-character name is written" test -s "$work/$long"
check "no staging file is left beside it" test -z "$(find "$work" -name '.rw-staged-*' -o -name '*.part-*')"

# A missing value is named as such, not taken for an unknown option.
expect_failure "--txt without a value" "$work/none.txt" --set SizeBar2=3 --txt
check "--txt without a value says so" grep -q 'needs a value' "$work/err"

# Out-of-range numbers take the nearest end of the range, with a warning.
run --set MatchBox=-1 --set SizeBar2=0 --txt "$work/clamped.txt"
check "clamped values still run" test -s "$work/clamped.txt"
check "a warning for the list" grep -q 'MatchBox=-1 is outside 0..3; 0 is used' "$work/err"
check "a warning for the slider" grep -q 'SizeBar2=0 is outside 1..160; 1 is used' "$work/err"
finish
