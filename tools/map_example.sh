#!/usr/bin/env bash
# Makes docs/map-example.png, the README's picture of the map page: the page
# of the realistic classroom (examples/class3a.dat) as a browser shows it.
#
#   tools/map_example.sh BUILD_DIR
#
# The page comes from BUILD_DIR/tests/quorvane_map_page (the page writer with
# stand-in groups, see tests/support/picture_from_data.h); the screenshot from
# headless Chromium. The page is kept beside the screenshot in
# BUILD_DIR/map-example/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: tools/map_example.sh BUILD_DIR}" && pwd)"
chromium="${QUORVANE_CHROMIUM:-/usr/bin/chromium}"
if [ ! -x "$chromium" ]; then
  echo "MISSING: chromium - install it with: apt-get install chromium" >&2
  exit 1
fi
out="$build/map-example"
mkdir -p "$out" "$root/docs"
"$build/tests/quorvane_map_page" "$root/examples/class3a.dat" "$out/class3a.html"
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
timeout 60 "$chromium" --headless "${sandbox[@]}" --disable-gpu --no-first-run \
  --disable-background-networking --disable-component-update --user-data-dir="$profile" \
  --hide-scrollbars --window-size=1000,960 --screenshot="$out/class3a.png" \
  "file://$out/class3a.html" 2>"$out/chromium.log"
cp "$out/class3a.png" "$root/docs/map-example.png"
echo "made docs/map-example.png from $out/class3a.html"
