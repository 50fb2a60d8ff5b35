#!/usr/bin/env bash
# The ASCII art's HTML page, shown in a browser (headless Chromium), has the shape of its
# picture: its rows stand as far apart as the engine laid them, with or without height
# compensation, in whatever fallback font the browser takes for Fixedsys.
# Usage: html_shape_test.sh RUNEWEAVE_BINARY SOURCE_DIR
source "$(dirname "$0")/cli_checks.sh" "$@"

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "skipped: no chromium (scripts/setup.sh installs it)"
  exit 77
fi

# A 3:2 picture, so that a page of the wrong height shows.
/usr/bin/python3 -c '
import sys
from PIL import Image
Image.radial_gradient("L").resize((600, 400)).convert("RGB").save(sys.argv[1])
' "$work/pic.png"

# Appended to the page: the width of its widest row and the height of the block that holds
# the rows (the innermost <pre>).
cat >"$work/measure.js" <<'JS'
<script>
const pres = document.querySelectorAll("pre");
const rows = pres[pres.length - 1];
const text = document.createRange();
text.selectNodeContents(rows);
document.body.setAttribute("data-shape",
    text.getBoundingClientRect().width / rows.getBoundingClientRect().height);
</script>
JS

page_aspect() {  # the rendered width over height of an HTML page
  cat "$1" "$work/measure.js" >"$work/measured.htm"
  HOME=$work/browser XDG_CONFIG_HOME=$work/browser XDG_CACHE_HOME=$work/browser \
    timeout 60 "$browser" --headless --no-sandbox --disable-gpu --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run \
    --user-data-dir="$work/browser/profile" --dump-dom "file://$work/measured.htm" 2>/dev/null |
    sed -n 's/.*data-shape="\([0-9.]*\)".*/\1/p'
}

for case in "characters|" "compensated characters|--set CBCompensate=1" "blocks|--set BlokBox=1"; do
  name=${case%%|*}
  read -r -a args <<<"${case#*|}"
  "$bin" ascii --picture "$work/pic.png" "${args[@]}" --html "$work/page.htm" 2>/dev/null
  aspect=$(page_aspect "$work/page.htm")
  echo "$name: page aspect ${aspect:-none}, picture 1.5"
  check "$name: the page has the picture's shape within 5%" \
    awk -v a="${aspect:-0}" 'BEGIN { exit !(a > 0 && a / 1.5 > 0.95 && a / 1.5 < 1.05) }'
done
finish
