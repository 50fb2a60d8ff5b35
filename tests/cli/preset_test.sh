#!/usr/bin/env bash
# `--preset NAME`: a shipped project applied before the --set options, in order with
# --project, listed by --help, and refused with the list of names when unknown.
# Usage: preset_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"
cli_command=ascii

check "--help lists the presets" grep -q 'fine-ascii, fine-mosaic, line-art, poster-words, spiral' \
  <("$bin" --help)

var() { sed -n "s/^Var$2=//p" "$1" | tr -d '\r'; }  # var FILE N

"$bin" ascii --preset fine-ascii --set CoverBar=20 --save-project "$work/a.mpr" -o "$work/a.png" 2>/dev/null
check "the preset sets its page (SizeBar2)" test "$(var "$work/a.mpr" 46)" = 25
check "--set after the preset wins (CoverBar)" test "$(var "$work/a.mpr" 14)" = 20
check "the run follows the preset (2.5 x the sample)" test "$(png_size "$work/a.png")" = "1280 1280"

printf '[Project]\nVar46=12\nVar45=17\n' >"$work/own.mpr"
"$bin" ascii --project "$work/own.mpr" --preset fine-ascii --save-project "$work/b.mpr" 2>/dev/null
check "a preset after a project wins where both speak" test "$(var "$work/b.mpr" 46)" = 25
check "and keeps what only the project sets" test "$(var "$work/b.mpr" 45)" = 17
"$bin" ascii --preset fine-ascii --project "$work/own.mpr" --save-project "$work/c.mpr" 2>/dev/null
check "a project after a preset wins" test "$(var "$work/c.mpr" 46)" = 12

expect_failure "unknown preset" "$work/d.png" --preset coarse -o "$work/d.png"
check "unknown preset: the known ones are listed" grep -q 'fine-mosaic' "$work/err"
expect_failure "preset without a name" "$work/e.png" -o "$work/e.png" --preset
finish
