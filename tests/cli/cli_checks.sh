# Shared set-up of the end-to-end scripts; sourced with the script's own arguments:
# RUNEWEAVE_BINARY SOURCE_DIR. Gives $bin, $src, a scratch folder $work that is also the
# RUNEWEAVE_HOME root, `check`, `expect_failure`, `png_size` and `finish`.
set -u
bin=$1
src=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export RUNEWEAVE_HOME=$work/home
failures=0

check() {  # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

expect_failure() {  # expect_failure DESCRIPTION OUTPUT_FILE ARGS... of the script's $cli_command
  local what=$1 out=$2
  shift 2
  "$bin" "$cli_command" "$@" >/dev/null 2>"$work/err"
  local rc=$?
  check "$what: non-zero exit" test $rc -ne 0
  check "$what: one line on stderr" test "$(wc -l <"$work/err")" -eq 1
  check "$what: no output file" test ! -e "$out"
}

png_size() {  # width and height from a PNG header
  python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"
}

finish() {
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
}
