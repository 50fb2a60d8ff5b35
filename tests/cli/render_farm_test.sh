#!/usr/bin/env bash
# End-to-end checks of scripts/render-farm.sh on movies of a few frames: joins that must be
# refused leave the old movie and every piece as they were, and nothing behind.
# Usage: render_farm_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"
for tool in ffmpeg ffprobe parallel; do command -v "$tool" >/dev/null || exit 77; done
export HOME=$work        # GNU parallel and ffmpeg keep nothing outside the scratch folder
export TMPDIR=$work/tmp  # where the join's list file goes; it must be empty after every run
mkdir -p "$TMPDIR"
farm=$src/scripts/render-farm.sh
cd "$work" || exit 1

frame_count() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "./$1"; }
movie() {  # movie NAME FRAMES
  ffmpeg -v error -nostdin -f lavfi -i "testsrc=size=64x48:rate=25" -frames:v "$2" -c:v mjpeg "$1"
}
left_behind() { ls -A "$TMPDIR"; compgen -G '.render-farm*'; true; }

movie clip.avi 20
movie p0.avi 7
movie p1.avi 7
movie p2.avi 6
movie old.avi 3
head -c 3000 p1.avi >cut.avi                                          # ends in the middle
printf 'no movie at all\n' >text.avi
cp p1.avi nohead.avi && printf '%064d' 0 | dd of=nohead.avi conv=notrunc status=none  # only ffprobe gets past it
ln -s p1.avi link-to-p1.avi
mkfifo fifo.avi
mkdir folder.avi
cp p1.avi p1.saved
cp old.avi old.saved

# A join that is refused: one line, a non-zero exit, the old movie and every piece unchanged,
# no list or staging file left. A pipe as the movie must not block (timeout 124 = it hung).
while IFS='|' read -r what out pieces; do
  read -r -a pieces <<<"$pieces"
  cp p1.saved p1.avi && cp old.saved old.avi && rm -f -- "$TMPDIR"/* .render-farm*
  timeout 20 bash "$farm" join "$out" "${pieces[@]}" >/dev/null 2>err
  rc=$?
  check "join, $what: refused" test "$rc" -ne 0 -a "$rc" -ne 124
  check "join, $what: one line on stderr" test "$(wc -l <err)" -eq 1
  check "join, $what: the old movie kept" cmp -s old.avi old.saved
  check "join, $what: the pieces kept" cmp -s p1.avi p1.saved
  check "join, $what: nothing left behind" test -z "$(left_behind)"
  # Should a writer still wait on the pipe, opening its other end lets it fail and end.
  [ ! -p "$out" ] || { exec 3<>"$out"; exec 3<&-; }
done <<'EOF'
a piece cut short|old.avi|p0.avi cut.avi p2.avi
a piece that is no movie|old.avi|p0.avi text.avi p2.avi
a piece whose header is gone|old.avi|p0.avi nohead.avi p2.avi
a missing piece|old.avi|p0.avi absent.avi p2.avi
the movie named as a piece|p1.avi|p0.avi p1.avi p2.avi
the movie a link to a piece|link-to-p1.avi|p0.avi p1.avi p2.avi
a pipe as the movie|fifo.avi|p0.avi p1.avi p2.avi
a folder as the movie|folder.avi|p0.avi p1.avi p2.avi
EOF
check "join, a pipe as the movie: the message says why" grep -q "not an ordinary file" err
check "the link to a piece is still a link" test -L link-to-p1.avi

# Joins that work, into a new name, over an old movie (its mode kept), through a link (the
# file it names replaced, the link kept) and into a name that looks like an option.
chmod 640 old.avi
ln -s old.avi link-to-old.avi
for out in new.avi old.avi link-to-old.avi -dash.avi; do
  bash "$farm" join "$out" p0.avi p1.avi p2.avi 2>err
  check "join into $out: exit 0" test $? -eq 0
  check "join into $out: all 20 frames" test "$(frame_count "$out")" = 20
done
check "join over a movie keeps its mode" test "$(stat -c %a old.avi)" = 640
check "join through a link keeps the link" test -L link-to-old.avi
check "joins leave nothing behind" test -z "$(left_behind)"

# A whole farm run, twice into one --keep folder: the second, with fewer pieces, must not
# join the first run's leftover third piece. The first movie is named like an option.
render() { bash "$farm" --runeweave "$bin" --input clip.avi --seed 5 --codec FFV1 "$@"; }
render --pieces 3 --keep kept -o -first.avi 2>err
check "farm into -first.avi with --keep: exit 0" test $? -eq 0
check "farm into -first.avi with --keep: 20 frames" test "$(frame_count -first.avi)" = 20
render --pieces 2 --keep kept -o again.avi 2>err
check "farm again into the --keep folder: exit 0" test $? -eq 0
check "farm again into the --keep folder: 20 frames, no leftover piece" test "$(frame_count again.avi)" = 20
check "farm again into the --keep folder: the frames of the first run" \
  cmp -s <(ffmpeg -v error -nostdin -i ./-first.avi -f framemd5 - | grep -v '^#') \
  <(ffmpeg -v error -nostdin -i again.avi -f framemd5 - | grep -v '^#')

# Outputs the farm refuses before it renders anything.
while IFS='|' read -r what out; do
  timeout 20 bash "$farm" --runeweave "$bin" --input clip.avi --seed 5 --keep "refused-$out" \
    -o "$out" >/dev/null 2>err
  rc=$?
  check "farm, $what: refused" test "$rc" -ne 0 -a "$rc" -ne 124
  check "farm, $what: one line on stderr" test "$(wc -l <err)" -eq 1
  check "farm, $what: no piece rendered" test ! -e "refused-$out"
  [ ! -p "$out" ] || { exec 3<>"$out"; exec 3<&-; }
done <<'EOF'
a pipe as the movie|fifo.avi
a folder as the movie|folder.avi
a movie in a folder that does not exist|nowhere/out.avi
the source as the movie|clip.avi
EOF
# A host that renders one frame short of each range still makes movies that join without
# an error; only the count against the range shows it.
cat >short-runeweave <<'SHIM'
#!/usr/bin/env bash
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --last) args+=(--last "$(($2 - 1))"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
exec "$REAL_RUNEWEAVE" "${args[@]}"
SHIM
chmod +x short-runeweave
cp old.saved old.avi
REAL_RUNEWEAVE=$bin bash "$farm" --runeweave "$work/short-runeweave" --input clip.avi --seed 5 \
  --pieces 2 --codec FFV1 -o old.avi >/dev/null 2>err
check "farm, pieces short of their ranges: refused" test $? -ne 0
check "farm, pieces short of their ranges: the message says so" grep -q "frames, not the" err
check "farm, pieces short of their ranges: the old movie kept" cmp -s old.avi old.saved
check "farm, the source as the movie: the source kept" test "$(frame_count clip.avi)" = 20
check "farms leave nothing behind" test -z "$(left_behind)"

finish
