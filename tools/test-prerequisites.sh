#!/usr/bin/env bash
# Makes sure the tools the test suite needs are on this machine. As root on a
# Debian-like system it installs the missing Debian packages; otherwise it
# names what is missing. The build tools and GoogleTest are required; without
# faketime, pspp, python3 and its Debian modules, or chromium (the map
# page's browser check) or R and its packages (the R package's check) the tests
# that need them report themselves skipped.
set -u

required=(cmake g++ make libgtest-dev libcli11-dev)
optional=(faketime pspp python3 python3-pandas python3-networkx python3-numpy python3-scipy
          python3-sklearn chromium r-base-dev r-cran-rcpp r-cran-testthat r-cran-igraph
          r-cran-knitr r-cran-markdown)
extra=("$@")

have_package() {
  case "$1" in
    cmake|g++|make|pspp|faketime|clang|wine|chromium) command -v "$1" >/dev/null 2>&1 ;;
    *) dpkg -s "$1" >/dev/null 2>&1 ;;
  esac
}

missing=()
for package in "${required[@]}" "${optional[@]}" "${extra[@]}"; do
  have_package "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "installing test prerequisites: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y --no-install-recommends "${missing[@]}" </dev/null; then
    apt-get update </dev/null && apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
  fi
fi

status=0
for package in "${required[@]}"; do
  if ! have_package "$package"; then
    echo "MISSING (required): $package - install it with: apt-get install $package" >&2
    status=1
  fi
done
for package in "${optional[@]}" "${extra[@]}"; do
  if ! have_package "$package"; then
    echo "missing (tests that need it will be skipped): $package - apt-get install $package" >&2
  fi
done
exit $status
