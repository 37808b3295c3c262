#!/usr/bin/env bash
# Makes the pictures of the map page in docs/: the first screen at 1400 x
# 1000 of the page that `quorvane --html` writes, as a browser shows it, for
#   docs/map-example.png              examples/class3a.dat (the README's picture)
#   docs/map-ties-between-groups.png  tests/browser/class5c.dat
#   docs/map-school-by-class.png      a school of 40 classes (bench/generate_sample.py)
#   docs/map-large-file.png           a 300-person file (bench/generate_sample.py)
#
#   tools/map_example.sh BUILD_DIR
#
# The pages come from the program itself (on copies of the data in
# BUILD_DIR/map-example/), the screenshots from headless Chromium; pages and
# screenshots stay in that folder.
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
cp "$root/examples/class3a.dat" "$root/tests/browser/class5c.dat" "$out/"
/usr/bin/python3 "$root/bench/generate_sample.py" --class-headers 1120 23 "$out/school-40-classes.dat"
/usr/bin/python3 "$root/bench/generate_sample.py" 300 13 "$out/school-300.dat"
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
for pair in class3a:map-example class5c:map-ties-between-groups \
            school-40-classes:map-school-by-class school-300:map-large-file; do
  data="${pair%%:*}" picture="${pair##*:}"
  (cd "$out" && "$build/quorvane" --html --quiet "$data.dat")
  page="$out/${data}_MAP_05E.html"
  timeout 60 "$chromium" --headless "${sandbox[@]}" --disable-gpu --no-first-run \
    --disable-background-networking --disable-component-update --user-data-dir="$profile" \
    --hide-scrollbars --window-size=1400,1000 --screenshot="$out/$data.png" \
    "file://$page" 2>>"$out/chromium.log"
  cp "$out/$data.png" "$root/docs/$picture.png"
  echo "made docs/$picture.png from $page"
done
