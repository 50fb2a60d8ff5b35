#!/usr/bin/env bash
# Renders a movie mosaic in pieces, on this machine or on several, and joins the pieces
# into the movie one run would make.
#
#   render-farm.sh [--pieces N] [--sshlogin LOGIN]... [--runeweave PATH] [--keep DIR]
#                  -o OUT.avi|OUT.mp4 --input MOVIE [runeweave movie options...]
#   render-farm.sh join OUT PIECE...
#
# The frame range (--first/--last, default the whole movie; with --still, 1 to --last) is
# cut into N ranges (default: one per core here) rendered by `runeweave movie` under GNU
# parallel; --sshlogin hands pieces to other hosts (each needs runeweave and the same paths;
# --keep names the pieces' folder, which all of them must see). Every piece uses the same
# --seed (one is chosen and printed when none is given), so each frame is rendered exactly
# as a single run renders it. The pieces are joined with FFmpeg's concat demuxer, without
# re-encoding. "join" does only that last step, for pieces rendered elsewhere (a Slurm
# job array, see README.md).
set -euo pipefail

die() { echo "render-farm: $*" >&2; exit 2; }

join_pieces() {  # join_pieces OUT PIECE...
  local out=$1 list
  shift
  [ $# -gt 0 ] || die "no pieces to join"
  list=$(mktemp "${TMPDIR:-/tmp}/render-farm-list.XXXXXX")
  for piece in "$@"; do
    [ -f "$piece" ] || die "missing piece $piece"
    printf "file '%s'\n" "$(realpath "$piece" | sed "s/'/'\\\\''/g")" >>"$list"
  done
  ffmpeg -v error -nostdin -y -f concat -safe 0 -i "$list" -map 0 -c copy "$out"
  local rc=$?
  rm -f "$list"
  return $rc
}

if [ "${1:-}" = join ]; then
  shift
  [ $# -ge 2 ] || die "usage: render-farm.sh join OUT PIECE..."
  join_pieces "$@"
  exit
fi

runeweave=$(command -v runeweave || true)
pieces=0
logins=()
keep=
out=
input=
still=
first=
last=
seed=
passed=()
while [ $# -gt 0 ]; do
  case $1 in
    --pieces) pieces=${2:?}; shift 2 ;;
    --sshlogin) logins+=(--sshlogin "${2:?}"); shift 2 ;;
    --runeweave) runeweave=${2:?}; shift 2 ;;
    --keep) keep=${2:?}; shift 2 ;;
    -o|--output) out=${2:?}; shift 2 ;;
    --first) first=${2:?}; shift 2 ;;
    --last) last=${2:?}; shift 2 ;;
    --seed) seed=${2:?}; shift 2 ;;
    --input) input=${2:?}; passed+=("$1" "$2"); shift 2 ;;
    --still) still=${2:?}; passed+=("$1" "$2"); shift 2 ;;
    *) passed+=("$1"); shift ;;
  esac
done
[ -n "$runeweave" ] || die "runeweave not found; give --runeweave PATH"
[ -n "$out" ] || die "give the movie to write with -o OUT.avi"
[ -n "$input$still" ] || die "give the source with --input MOVIE (or --still PICTURE --last N)"
command -v parallel >/dev/null || die "GNU parallel is not installed"
# Other hosts write their pieces where this one joins them.
[ ${#logins[@]} -eq 0 ] || [ -n "$keep" ] || die "with --sshlogin, give --keep DIR on a folder every host sees"
case $out in
  *.avi|*.AVI) ext=avi ;;
  *.mp4|*.MP4) ext=mp4 ;;
  *) die "the movie must end in .avi or .mp4" ;;
esac

if [ -z "$seed" ]; then
  seed=$(( (RANDOM << 15) | RANDOM ))
  echo "render-farm: --seed $seed" >&2
fi
if [ -n "$still" ]; then
  [ -n "$last" ] || die "give the number of frames of a still picture with --last N"
  first=${first:-1}
  [ "$first" -ge 1 ] || first=1
else
  # Program and transport streams list the stream once more under their program, and a
  # program stream adds a comma: the first field of the first line is the count.
  frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
    -of csv=p=0 "$input" | head -n 1 | cut -d, -f1) || die "cannot read the movie $input"
  [ -n "$frames" ] || die "cannot read the movie $input"
  first=${first:-0}
  last=${last:-$((frames - 1))}
  [ "$last" -lt "$frames" ] || last=$((frames - 1))
fi
[ "$last" -ge "$first" ] || die "the range $first..$last holds no frame"
total=$((last - first + 1))
if [ "$pieces" -le 0 ]; then
  pieces=$(nproc)
  [ ${#logins[@]} -eq 0 ] || pieces=$((pieces * ${#logins[@]} / 2))
fi
[ "$pieces" -le "$total" ] || pieces=$total

work=${keep:-$(mktemp -d "${TMPDIR:-/tmp}/render-farm.XXXXXX")}
mkdir -p "$work"
[ -n "$keep" ] || trap 'rm -rf "$work"' EXIT
# parallel keeps its state in a folder of its own; this run's stays in the work folder.
export PARALLEL_HOME=${PARALLEL_HOME:-$work/parallel-home}
mkdir -p "$PARALLEL_HOME"

ranges=$work/ranges
: >"$ranges"
for ((i = 0; i < pieces; ++i)); do
  a=$((first + total * i / pieces))
  b=$((first + total * (i + 1) / pieces - 1))
  printf '%05d %d %d\n' "$i" "$a" "$b" >>"$ranges"
done

command=$(printf '%q ' "$runeweave" movie "${passed[@]}" --seed "$seed")
parallel --will-cite --halt now,fail=1 ${logins[@]+"${logins[@]}"} --colsep ' ' \
  "$command --first {2} --last {3} -o $(printf '%q' "$work")/piece_{1}.$ext" :::: "$ranges"
mapfile -t files < <(printf '%s\n' "$work"/piece_*."$ext" | sort)
join_pieces "$out" "${files[@]}"
