#!/usr/bin/env bash
# Makes docs/map-example.png, the README's picture of the map page: the page
# of the realistic classroom (examples/class3a.dat) as a browser shows it.
#
#   tools/map_example.sh BUILD_DIR
#
# The page comes from the program itself (`quorvane --html` on a copy of the
# data in BUILD_DIR/map-example/), the screenshot from headless Chromium; page and
# screenshot stay in that folder.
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
cp "$root/examples/class3a.dat" "$out/"
(cd "$out" && "$build/quorvane" --html --quiet class3a.dat)
page="$out/class3a_MAP_05E.html"
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
timeout 60 "$chromium" --headless "${sandbox[@]}" --disable-gpu --no-first-run \
  --disable-background-networking --disable-component-update --user-data-dir="$profile" \
  --hide-scrollbars --window-size=1400,1000 --screenshot="$out/class3a.png" \
  "file://$page" 2>"$out/chromium.log"
cp "$out/class3a.png" "$root/docs/map-example.png"
echo "made docs/map-example.png from $page"
