#!/usr/bin/env bash
# The pair tests on the file of large counts, against the Python peer.
#
#   bench/large_counts_bench.sh QUORVANE [BEFORE]
#
# Writes the 24 MB file of large counts (bench/generate_large_counts.py:
# 2000 persons in 250 planted groups of 8, every pair of a group named
# together about 1400 times) and times, in turns, BENCH_RUNS rounds (default
# 3) of `QUORVANE --tables --null-samples 0` (statistics and matrices,
# --no-sync), the same with the BEFORE binary when given (another build to
# compare with), and the independent Python peer of the same test
# (bench/two_margin_peer.py, numpy and scipy, /usr/bin/python3), which also
# prints how far its p-values are from quorvane's. Prints the median wall
# times and the ratios; figures only, nothing is asserted.

set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ]; then
    echo "usage: $0 QUORVANE [BEFORE]" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
before=""
[ $# -ge 2 ] && before=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
runs=${BENCH_RUNS:-3}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-large.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
python3 "$here/generate_large_counts.py" "$scratch/large.dat"

# Wall seconds of one command run in the scratch folder.
seconds() {
    rm -f "$scratch"/large_*
    local start end
    start=$(date +%s%N)
    (cd "$scratch" && "$@") >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v ns="$((end - start))" 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ours=() theirs=() earlier=()
for ((r = 0; r < runs; r++)); do
    ours+=("$(seconds "$binary" --quiet --no-sync --tables --null-samples 0 large.dat)")
    [ -n "$before" ] && earlier+=("$(seconds "$before" --quiet --no-sync --tables --null-samples 0 large.dat)")
    theirs+=("$(seconds /usr/bin/python3 "$here/two_margin_peer.py" large.dat)")
done
(cd "$scratch" && "$binary" --quiet --no-sync --tables --null-samples 0 large.dat >/dev/null 2>&1 &&
    /usr/bin/python3 "$here/two_margin_peer.py" large.dat --compare large_PAIRS_05E.csv | tail -1)
q=$(median "${ours[@]}")
p=$(median "${theirs[@]}")
printf 'large counts, --tables --null-samples 0 (median of %d): quorvane %.2f s, Python peer %.2f s (%.1f times)\n' \
    "$runs" "$q" "$p" "$(awk -v a="$p" -v b="$q" 'BEGIN { print a / b }')"
if [ -n "$before" ]; then
    b=$(median "${earlier[@]}")
    printf '  before: %.2f s (%.1f times)\n' "$b" "$(awk -v a="$b" -v c="$q" 'BEGIN { print a / c }')"
fi
