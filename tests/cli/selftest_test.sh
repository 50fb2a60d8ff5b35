#!/usr/bin/env bash
# End-to-end checks of `runeweave selftest`: a short soak of every engine writes its logs,
# projects and pictures and a summary line per engine; bad options fail cleanly.
# Usage: selftest_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"

"$bin" --help >"$work/help" 2>&1
check "the usage lists the command" grep -qE '^  selftest +soak test' "$work/help"

"$bin" selftest --runs 2 --seed 5 --out "$work/soak" >"$work/out" 2>"$work/err"
check "a soak of every engine exits 0" test $? -eq 0
for engine in mosaic ascii word crazy draw textart movie; do
  check "$engine: a summary line" grep -qE "^$engine: 2 runs, 0 errors, [0-9.]+ s, peak [0-9]+ MB$" "$work/out"
done
check "a log per tester" test "$(ls "$work/soak"/*dump.txt | wc -l)" -eq 7
check "the movie runs leave their clips" test "$(ls "$work/soak"/MovieClip_* | wc -l)" -eq 2
check "the pictures of the runs" test -s "$work/soak/DrawResult_02.jpg"
check "a project per run" test -s "$work/soak/Projects/Crazy_01.mpr"
check "the log names the settings" grep -q '^Word art index = 2' "$work/soak/Worddump.txt"
check "the log ends with the last run's time" \
  grep -qE '^  \* Processing time: ' <(tail -n 1 "$work/soak/Crazydump.txt" | tr -d '\r')

# Text art refuses a text of more than 255 characters: a refused run is an error.
head -c 300 /dev/zero | tr '\0' 'x' >"$work/long.txt"
"$bin" selftest --engine textart --runs 1 --seed 5 --text "$work/long.txt" --out "$work/refused" \
  >"$work/out3" 2>"$work/err3"
check "a refused run fails the command" test $? -eq 1
check "a refused run is counted" grep -qE '^textart: 1 runs, 1 errors' "$work/out3"
check "a refused run is logged" grep -q 'ERROR: ' "$work/err3"

"$bin" selftest --engine draw,ascii --runs 1 --seed 5 --out "$work/two" >"$work/out2" 2>/dev/null
check "--engine chooses the testers" test "$(wc -l <"$work/out2")" -eq 2

"$bin" selftest --engine nosuch --out "$work/m" >/dev/null 2>"$work/err"
check "an unknown engine is refused" test $? -ne 0 -a "$(wc -l <"$work/err")" -eq 1
"$bin" selftest --runs 0 --out "$work/z" >/dev/null 2>"$work/err"
check "zero runs are refused" test $? -ne 0

# A folder that cannot hold the files: every run logs its error and the command fails.
echo "in the way" >"$work/file"
"$bin" selftest --engine draw --runs 2 --out "$work/file/sub" >/dev/null 2>"$work/err"
check "an unwritable folder fails" test $? -ne 0

finish
