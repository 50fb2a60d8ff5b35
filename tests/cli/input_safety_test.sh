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
finish
