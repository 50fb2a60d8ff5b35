#!/usr/bin/env bash
# An interrupted command leaves no staging or partly written file behind, and the files it
# was about to replace stay as they were.
source "$(dirname "$0")/cli_checks.sh" "$@"

leftovers() { find "$work/out" -name '.rw-staged-*' -o -name '*.part-*'; }

for signal in INT TERM; do
  rm -rf "$work/out"
  mkdir "$work/out"
  printf 'old picture' >"$work/out/art.png"
  # A large result takes a while to write: the signal lands while the files are staged. A
  # background job of a script ignores SIGINT; the command gets it back as a terminal would.
  python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execv(sys.argv[1], sys.argv[1:])' \
    "$bin" mosaic --set SizeBar=60 -o "$work/out/art.png" --pdf "$work/out/art.pdf" \
    --svg "$work/out/art.svg" 2>/dev/null &
  pid=$!
  for _ in $(seq 600); do
    [ -n "$(leftovers)" ] && break
    sleep 0.05
  done
  check "SIG$signal: the command was writing its staged files" test -n "$(leftovers)"
  kill -s "$signal" "$pid"
  wait "$pid"
  rc=$?
  check "SIG$signal: the command ends by the signal" test "$rc" -eq $((128 + $(kill -l "$signal")))
  check "SIG$signal: no staged file is left" test -z "$(leftovers)"
  check "SIG$signal: the old picture is untouched" test "$(cat "$work/out/art.png")" = "old picture"
  check "SIG$signal: no new file appeared" test "$(ls "$work/out")" = "art.png"
done
finish
