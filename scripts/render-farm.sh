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
#
# Every piece is read before the join (one that is damaged, or holds another number of frames
# than its range, is refused), OUT may not be one of the pieces, and the join is written
# beside OUT and replaces it only when it holds all the pieces' frames: a failed join leaves
# an old OUT as it was. OUT must be an ordinary file or a new name. A --keep folder may be
# used again: each run renders all its pieces anew and joins exactly those, never the
# leftovers of an earlier run.
set -euo pipefail

die() { echo "render-farm: $*" >&2; exit 2; }

# Files this run owns until it ends; removed on any exit, so a failed join leaves no list
# and no half-written movie behind.
list=
staging=
scratch=
cleanup() {
  rm -f -- ${list:+"$list"} ${staging:+"$staging"}
  [ -z "$scratch" ] || rm -rf -- "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# FFmpeg reads a name that starts with "-" as an option and one with a colon as a protocol.
ff_name() { case $1 in /*) printf '%s' "$1" ;; *) printf './%s' "$1" ;; esac; }

# Packets of the first video stream, one per frame. Program and transport streams list the
# stream once more under their program, and a program stream adds a comma: the first field
# of the first line is the count.
frame_count() {
  local n
  n=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
    -of csv=p=0 "$(ff_name "$1")" 2>/dev/null | awk -F, 'NR == 1 { print $1 }') || return 1
  [[ $n =~ ^[0-9]+$ ]] || return 1
  printf '%s\n' "$n"
}

file_id() { stat -L -c %d:%i -- "$1" 2>/dev/null; }

check_output() {  # sets ext
  case $1 in
    *.avi|*.AVI) ext=avi ;;
    *.mp4|*.MP4) ext=mp4 ;;
    *) die "the movie must end in .avi or .mp4" ;;
  esac
  # A pipe would block the join for ever, after all the rendering.
  if [ -e "$1" ] && [ ! -f "$1" ]; then
    die "cannot write '$1': it is not an ordinary file (a folder, device or pipe)"
  fi
  local folder
  folder=$(dirname -- "$(realpath -m -- "$1")")
  [ -d "$folder" ] || die "cannot write '$1': its folder does not exist"
  [ -w "$folder" ] || die "cannot write '$1': its folder is not writable"
}

expected=()  # frames of each piece, where this run knows its range
join_pieces() {  # join_pieces OUT PIECE...
  local out=$1 target folder out_id n sum=0 i=0 piece joined err
  shift
  [ $# -gt 0 ] || die "no pieces to join"
  check_output "$out"
  # Through a link, the movie replaces the file the link names, as runeweave writes it.
  target=$(realpath -m -- "$out")
  folder=$(dirname -- "$target")
  out_id=$(file_id "$target") || out_id=
  list=$(mktemp "${TMPDIR:-/tmp}/render-farm-list.XXXXXX")
  for piece in "$@"; do
    [ -f "$piece" ] || die "missing piece $piece"
    [ "$(file_id "$piece")" != "$out_id" ] || die "the movie $out is the piece $piece; give another name"
    n=$(frame_count "$piece") || die "the piece $piece is damaged or not a movie"
    [ "$n" -gt 0 ] || die "the piece $piece holds no frame"
    if [ -n "${expected[i]:-}" ] && [ "$n" -ne "${expected[i]}" ]; then
      die "the piece $piece holds $n frames, not the ${expected[i]} of its range"
    fi
    sum=$((sum + n))
    i=$((i + 1))
    printf "file '%s'\n" "$(realpath -- "$piece" | sed "s/'/'\\\\''/g")" >>"$list"
  done
  staging=$(mktemp --suffix=".$ext" "$folder/.render-farm-XXXXXX")
  if [ -f "$target" ]; then
    chmod --reference="$target" -- "$staging"
  else
    chmod -- "$(printf '%o' $((0666 & ~8#$(umask))))" "$staging"
  fi
  err=$(ffmpeg -v error -nostdin -y -f concat -safe 0 -i "$(ff_name "$list")" -map 0 -c copy "$staging" 2>&1) ||
    die "cannot join the pieces into $out: ${err%%$'\n'*}"
  # The concat demuxer ends quietly at a piece it cannot read: only the count tells.
  joined=$(frame_count "$staging") || joined=0
  [ "$joined" -eq "$sum" ] || die "the join holds $joined frames, not the pieces' $sum; $out is left as it was"
  mv -f -- "$staging" "$target"
  staging=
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
check_output "$out"
if [ -n "$input" ] && [ -e "$out" ] && [ "$(file_id "$out")" = "$(file_id "$input")" ]; then
  die "the movie $out is the source movie; give another name"
fi

if [ -z "$seed" ]; then
  seed=$(( (RANDOM << 15) | RANDOM ))
  echo "render-farm: --seed $seed" >&2
fi
if [ -n "$still" ]; then
  [ -n "$last" ] || die "give the number of frames of a still picture with --last N"
  first=${first:-1}
  [ "$first" -ge 1 ] || first=1
else
  frames=$(frame_count "$input") || die "cannot read the movie $input"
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

if [ -n "$keep" ]; then
  work=$keep
  mkdir -p -- "$work"
else
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/render-farm.XXXXXX")
  work=$scratch
fi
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
# Exactly this run's pieces: a reused --keep folder may hold others from an earlier run.
files=()
while read -r i a b; do
  files+=("$work/piece_$i.$ext")
  expected+=($((b - a + 1)))
done <"$ranges"
join_pieces "$out" "${files[@]}"
