#!/usr/bin/env bash
# The R package, made from r/ and the program's own core sources (the list
# of cmake/sources.cmake), so there is no copy to keep by hand.
#
#   tools/r-package.sh assemble       assembles build-r/quorvane only
#   tools/r-package.sh build          assembles build-r/quorvane and builds
#                                     build-r/quorvane_VERSION.tar.gz (vignette included)
#   tools/r-package.sh check BINARY   builds, then R CMD check --no-manual; its
#                                     tests compare with the program BINARY; fails
#                                     on any ERROR or WARNING
#   tools/r-package.sh install        builds and installs into build-r/library
#
# Without R (Rscript) it says so and exits 0: the test command then reports
# the R package's check as skipped, never passed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out="$root/build-r"
mode=${1:-build}

if ! command -v Rscript >/dev/null 2>&1 ||
   ! Rscript -e 'for (p in c("Rcpp", "testthat")) stopifnot(requireNamespace(p, quietly = TRUE))' \
     >/dev/null 2>&1; then
  echo "R package: skipped (needs r-base-dev, r-cran-rcpp and r-cran-testthat)"
  exit 0
fi

version=$(sed -n 's/^project(quorvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package="$out/quorvane"

assemble() {
  rm -rf "$package"
  mkdir -p "$out"
  cp -R r "$package"
  sed -i "s/@VERSION@/$version/" "$package/DESCRIPTION"
  mkdir -p "$package/src/core" "$package/inst/extdata"
  cp examples/*.dat "$package/inst/extdata/"
  # The core: every source of the program but its entry, with the POSIX
  # platform, and every header beside them.
  local sources
  sources=$(grep -o 'src/[^ )]*\.cpp' cmake/sources.cmake |
            grep -v -e 'src/main.cpp' -e 'platform_windows.cpp')
  (cd src && find . -name '*.h' -print0 | xargs -0 -I{} cp --parents {} "$package/src/core/")
  local objects="glue.o"
  for source in $sources; do
    local inside=${source#src/}
    mkdir -p "$package/src/core/$(dirname "$inside")"
    cp "$source" "$package/src/core/$inside"
    objects="$objects core/${inside%.cpp}.o"
  done
  # R's build leaves out every folder called "check": the data check's folder
  # goes in as data_check, and the includes of the copy say so.
  mv "$package/src/core/check" "$package/src/core/data_check"
  find "$package/src" \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 sed -i 's#include "check/#include "data_check/#'
  objects=${objects// core\/check\// core/data_check/}
  cat > "$package/src/Makevars" <<MAKEVARS
# Made by tools/r-package.sh from cmake/sources.cmake.
CXX_STD = CXX20
PKG_CPPFLAGS = -Icore -DQUORVANE_HOSTED -DQUORVANE_VERSION=\\"$version\\"
PKG_LIBS = -pthread
OBJECTS = $objects
MAKEVARS
}

build() {
  assemble
  (cd "$out" && rm -f quorvane_*.tar.gz &&
   MAKEFLAGS="-j${JOBS:-$(nproc)}" R CMD build --no-manual quorvane >"$out/build.log" 2>&1) || {
    cat "$out/build.log"
    exit 1
  }
  echo "R package: $(ls "$out"/quorvane_*.tar.gz)"
}

case "$mode" in
  assemble)
    assemble
    ;;
  build)
    build
    ;;
  install)
    build
    mkdir -p "$out/library"
    MAKEFLAGS="-j${JOBS:-$(nproc)}" R CMD INSTALL --library="$out/library" "$out"/quorvane_*.tar.gz
    ;;
  check)
    binary=$(cd "$(dirname "${2:?the program binary}")" && pwd)/$(basename "$2")
    build
    cd "$out"
    status=0
    QUORVANE_BINARY="$binary" _R_CHECK_FORCE_SUGGESTS_=false _R_CHECK_SYSTEM_CLOCK_=0 \
      MAKEFLAGS="-j${JOBS:-$(nproc)}" R CMD check --no-manual quorvane_*.tar.gz \
      >"$out/check.log" 2>&1 || status=$?
    log="$out/quorvane.Rcheck/00check.log"
    if [ $status -ne 0 ] || grep -q -e '\.\.\. ERROR' -e '\.\.\. WARNING' "$log" 2>/dev/null; then
      cat "$out/check.log"
      [ -f "$out/quorvane.Rcheck/tests/testthat.Rout.fail" ] && cat "$out/quorvane.Rcheck/tests/testthat.Rout.fail"
      echo "R package: check failed"
      exit 1
    fi
    grep -e 'NOTE' -e '^Status' "$log" || true
    echo "R package: check passed"
    ;;
  *)
    echo "usage: tools/r-package.sh assemble|build|install|check BINARY" >&2
    exit 2
    ;;
esac
