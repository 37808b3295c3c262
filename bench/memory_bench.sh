#!/usr/bin/env bash
# Peak memory of whole runs on the inputs that need the most of it.
#
#   bench/memory_bench.sh QUORVANE [CASE ...]
#
# CASE is one of
#   group5000  one group record naming 5000 persons (12.5 million pairs
#              named together, every person in one group);
#   many24     a data file of about 24 MB: 2000 persons, about a million
#              records of 2 to 8 members drawn at random (seed 2109), so
#              every person is in some 2000 groups and nearly every pair
#              is named together;
#   school10000  the seeded sample school of 10000 persons
#              (bench/generate_sample.py 10000 2009).
# Default: group5000 many24, and school10000 too with BENCH_LARGE=1.
#
# For each case it prints the persons N, the pairs named together P (from
# the summary of a --tables run), the groups n and the incidence size
# (memberships), and for each run (statistics and matrices, -j 1,
# --no-sync): the wall time and the peak resident memory under GNU time
# (/usr/bin/time -v, Debian's `time` package) of the plain run, --tables,
# --tables --null-samples 0 and --html (the false-positive check on every
# processor), and beside them the README's formula for the same sizes.
# Figures only; nothing is asserted.

set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ]; then
    echo "usage: $0 QUORVANE [CASE ...]" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
    cases=(group5000 many24)
    [ "${BENCH_LARGE:-0}" = 1 ] && cases+=(school10000)
fi
if [ ! -x /usr/bin/time ]; then
    echo "GNU time is missing: apt-get install -y time" >&2
    exit 1
fi

threads=$(nproc 2>/dev/null || echo 1)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-memory.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

make_case() {
    local name=$1 file=$2
    case "$name" in
        group5000)
            python3 - "$file" <<'EOF'
import sys
with open(sys.argv[1], "w") as out:
    out.write("T BIG\nI 1\nG " + " ".join("P%d" % i for i in range(1, 5001)) + "\n")
EOF
            ;;
        many24)
            python3 - "$file" <<'EOF'
import random, sys
rng = random.Random(2109)
names = ["Q%d" % i for i in range(1, 2001)]
size = 0
with open(sys.argv[1], "w") as out:
    out.write("T MANY\n")
    informant = 0
    while size < 24_000_000:
        if informant % 20 == 0:
            line = "I %d\n" % (informant // 20 + 1)
            out.write(line)
            size += len(line)
        informant += 1
        line = "G " + " ".join(rng.sample(names, rng.randint(2, 8))) + "\n"
        out.write(line)
        size += len(line)
EOF
            ;;
        school10000)
            python3 "$here/generate_sample.py" 10000 2009 "$file"
            ;;
        *)
            echo "unknown case: $name" >&2
            exit 2
            ;;
    esac
}

# Runs quorvane under GNU time in the case's folder; prints "seconds MiB".
measure() {
    local folder=$1
    shift
    rm -f "$folder"/data_*
    (cd "$folder" && /usr/bin/time -v -o "$folder/time.txt" "$binary" -j 1 --no-sync --quiet "$@" data.dat) >/dev/null 2>&1 || true
    awk -F': ' '/Maximum resident set size/ { kib = $2 }
        /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i] }
        END { printf "%.2f s  %.1f MiB", s, kib / 1024 }' "$folder/time.txt"
}

for name in "${cases[@]}"; do
    folder="$scratch/$name"
    mkdir -p "$folder"
    make_case "$name" "$folder/data.dat"
    bytes=$(stat -c %s "$folder/data.dat")
    (cd "$folder" && "$binary" -j 1 --no-sync --quiet --tables --null-samples 0 data.dat) >/dev/null 2>&1 || true
    persons=$(($(wc -l <"$folder/data_PERSONS_05E.csv") - 1))
    pairs=$(sed -n 's/.*; \([0-9]*\) of them were named together.*/\1/p' "$folder/data_SUMMARY_05E.txt")
    read -r groups memberships < <(awk '$1 == "G" { g += 1; m += NF - 1 } END { print g, m }' "$folder/data.dat")
    echo "$name: $bytes bytes, N = $persons persons, P = $pairs pairs named together, n = $groups groups, $memberships memberships"
    # The README's formula with these sizes; the default model analyses each
    # sample whole (S = 32 P).
    awk -v N="$persons" -v P="$pairs" -v n="$groups" -v M="$memberships" -v T="$threads" 'BEGIN {
        mib = 1048576
        plain = 12e6 + 4 * N * N + 10 * M + 24 * n
        analysis = plain + 32 * P + 8 * M + 12 * n
        check = analysis + T * (12 * M + 8 * n + 32 * P)
        printf "  formula (T = %d): plain %.1f MiB, --tables --null-samples 0 %.1f MiB, --tables %.1f MiB\n",
            T, plain / mib, analysis / mib, check / mib }'
    printf '  %-36s %s\n' "statistics and matrices" "$(measure "$folder")"
    printf '  %-36s %s\n' "--tables" "$(measure "$folder" --tables)"
    printf '  %-36s %s\n' "--tables --null-samples 0" "$(measure "$folder" --tables --null-samples 0)"
    printf '  %-36s %s\n' "--html" "$(measure "$folder" --html)"
    rm -rf "$folder"
done
