#!/usr/bin/env bash
# The Windows build, made on Linux with Debian's mingw-w64 cross compiler.
#
#   tools/windows.sh test   cross-build quorvane.exe and the test suite into
#                           build-windows and run every test under Wine; the
#                           fixed run is also built for Linux (in
#                           build-windows-reference) so that the Windows
#                           build's result files can be compared byte for byte
#   tools/windows.sh dist   build-windows-dist/quorvane-VERSION-windows-x86_64.zip
#                           with quorvane.exe, its own README.txt
#                           (tools/windows-readme.txt), the user's guide and
#                           the reference pages of docs/ as text (CR LF), the
#                           map picture they show and the
#                           examples
#
# As root on Debian it installs the packages it needs with apt-get; otherwise
# it names the missing ones. JOBS sets the parallel jobs (default: all cores).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

install_missing() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "MISSING: ${missing[*]} - install them with: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y --no-install-recommends "${missing[@]}" </dev/null; then
    apt-get update </dev/null
    apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
  fi
}

# The Linux build of the fixed run writes the folder the Windows build's
# files are compared with.
make_linux_reference() {
  local build="$root/build-windows-reference"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" -j "$jobs" --target quorvane_fixed_run
  "$build/tests/quorvane_fixed_run" "$root/examples/class3a.dat" "$build/fixed-run"
}

# A Wine prefix of the build's own, started once before the tests so that
# parallel tests do not race to bring up the Wine server.
start_wine() {
  export WINEPREFIX="$root/build-windows/wine-prefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  # Refused (and harmless) when this prefix's server already runs.
  wineserver --persistent || true
  trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
  wineboot --init </dev/null >/dev/null 2>&1
}

run_tests() {
  install_missing cmake g++ make libgtest-dev g++-mingw-w64-x86-64 wine wine64 googletest
  make_linux_reference
  start_wine
  local build="$root/build-windows"
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_WERROR=ON -DQUORVANE_LINUX_FIXED_RUN="$root/build-windows-reference/fixed-run"
  cmake --build "$build" -j "$jobs"
  (cd "$build" && ctest --output-on-failure --no-tests=error -j "$jobs")
}

make_zip() {
  install_missing cmake make g++-mingw-w64-x86-64 zip
  local build="$root/build-windows-dist"
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_TESTS=OFF
  cmake --build "$build" -j "$jobs" --target quorvane
  local version
  version="$(sed -n 's/^project(quorvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
  local name="quorvane-$version-windows-x86_64"
  local stage="$build/$name"
  rm -rf "$stage" "$build/$name.zip"
  mkdir -p "$stage/examples" "$stage/docs"
  x86_64-w64-mingw32-strip -o "$stage/quorvane.exe" "$build/quorvane.exe"
  # The zip's own README and the documentation as text with CR LF line
  # ends, which every Windows editor shows; the user's guide is guide.txt.
  local page
  sed 's/$/\r/' "$root/tools/windows-readme.txt" > "$stage/README.txt"
  sed 's/$/\r/' "$root/README.md" > "$stage/docs/guide.txt"
  for page in "$root"/docs/*.md; do
    sed 's/$/\r/' "$page" > "$stage/docs/$(basename "$page" .md).txt"
  done
  cp "$root"/docs/*.png "$stage/docs/"
  cp "$root"/examples/*.dat "$stage/examples/"
  (cd "$build" && zip -q -r -X "$name.zip" "$name")
  echo "made $build/$name.zip"
}

case "${1:-}" in
  test) run_tests ;;
  dist) make_zip ;;
  *)
    echo "usage: tools/windows.sh test|dist" >&2
    exit 2
    ;;
esac
