#!/usr/bin/env bash
# Figures of the backbone analysis on seeded sample schools.
#
#   bench/backbone_bench.sh BUILD_DIR [N ...]     (default N: 300 1000)
#
# Builds quorvane_backbone_bench in BUILD_DIR, writes the seeded sample
# (bench/generate_sample.py, seed BENCH_SEED, default 2009) for each N and
# prints the bench program's figures. BENCH_SAMPLES (default 100) and
# BENCH_THREADS (default: all processors) set the false-positive check.

set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [N ...]" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$1
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(300 1000)

cmake --build "$build" --target quorvane_backbone_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-backbone.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
for n in "${sizes[@]}"; do
    python3 "$here/generate_sample.py" "$n" "${BENCH_SEED:-2009}" "$scratch/school$n.dat"
    echo "== N = $n"
    "$build/quorvane_backbone_bench" "$scratch/school$n.dat" "${BENCH_SAMPLES:-100}" \
        "${BENCH_THREADS:-$(nproc 2>/dev/null || echo 2)}"
done
