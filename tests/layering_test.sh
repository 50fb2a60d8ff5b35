#!/usr/bin/env bash
# Fails on any include in src/ that breaks the layer order, naming file and line:
#   platform < app < sources < engines < output < movie, selftest (side by side: neither
#   includes the other), then cli and gui on top (gui may include everything, cli everything
#   but gui);
#   Qt headers only in gui; third-party library headers only in platform.
# Usage: layering_test.sh SOURCE_DIR
set -u
root="${1:?usage: layering_test.sh SOURCE_DIR}"
cd "$root" || exit 2

# Known exceptions as "src/path/file.cpp:included/header.h", one per entry. Keep it empty: an
# exception is a debt, not a rule.
allowed=()

mapfile -t files < <(find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inc' \) | sort)
if [ "${#files[@]}" -eq 0 ]; then
  echo "no sources under $root/src" >&2
  exit 2
fi

layers="platform app sources engines output movie selftest cli gui"
unknown=0
for file in "${files[@]}"; do
  layer="${file#src/}"
  layer="${layer%%/*}"
  case " $layers " in
    *" $layer "*) ;;
    *) echo "$file:1: $layer is not a known layer"; unknown=1 ;;
  esac
done

awk -v layers="$layers" -v allowed="$(printf '%s\n' "${allowed[@]+"${allowed[@]}"}")" '
BEGIN {
  split(layers, order, " ")
  for (i = 1; i in order; ++i) rank[order[i]] = i
  rank["selftest"] = rank["movie"]
  n = split(allowed, list, "\n")
  for (i = 1; i <= n; ++i) if (list[i] != "") exception[list[i]] = 1
  thirdParty = "^(ft2build\\.h|freetype2?/|fontconfig/|png\\.h|pngconf\\.h|jpeglib\\.h|jerror\\.h|jconfig\\.h|jmorecfg\\.h|tiff[a-z]*\\.h|cairo[a-z-]*\\.h|cairo/|curl/|libav[a-z]*/|libsw[a-z]*/|SimpleIni\\.h|ConvertUTF\\.h|zlib\\.h|zconf\\.h|libdeflate\\.h)"
  failures = 0
}
function fail(message) {
  if ((FILENAME ":" header) in exception) return
  printf "%s:%d: %s\n", FILENAME, FNR, message
  ++failures
}
FNR == 1 {
  split(FILENAME, parts, "/")
  layer = parts[2]
}
/^[ \t]*#[ \t]*include[ \t]*[<"]/ {
  line = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
  quote = substr(line, 1, 1)
  header = substr(line, 2)
  sub(/[">].*$/, "", header)
  if (header ~ /^Q[A-Za-z]/ || header ~ /^Qt[A-Za-z]*\//) {
    if (layer != "gui") fail("includes the Qt header " header " outside gui/")
    next
  }
  if (header ~ thirdParty) {
    if (layer != "platform") fail("includes the library header " header " outside platform/")
    next
  }
  if (quote == "\"" && index(header, "/") > 0) {
    target = header
    sub(/\/.*$/, "", target)
    if (!(target in rank) || !(layer in rank) || layer == "gui") next
    if (rank[target] > rank[layer]) fail(layer "/ includes " header " of the higher layer " target "/")
    else if (rank[target] == rank[layer] && target != layer) fail(layer "/ includes " header " of the layer " target "/ beside it")
  }
}
END { exit failures > 0 }
' "${files[@]}"
status=$?
[ "$unknown" -eq 0 ] || status=1
if [ "$status" -ne 0 ]; then
  echo "The layer order is broken (see above)." >&2
fi
exit "$status"
