#!/usr/bin/env bash
# Peak memory of whole runs beside the memory estimate the run's guard uses.
#
#   bench/memory_bench.sh QUORVANE [CASE ...]
#
# CASE is one of
#   school1000, school3000, school10000, school20000
#              the seeded sample schools (bench/generate_sample.py N 2009);
#   group5000  one group record naming 5000 persons (12.5 million pairs
#              named together, every person in one group: no trade can
#              change it);
#   many24     a data file of about 24 MB: 2000 persons, about 810 000
#              records of 2 to 8 members drawn at random (seed 2109), so
#              every person is in some 2000 groups and nearly every pair
#              is named together;
#   planted24  the 24 MB file of large counts (bench/generate_large_counts.py):
#              2000 persons in 250 planted groups of 8, every pair of a
#              group named together about 1400 times.
# Default: school1000 school3000 group5000 many24 planted24, and school10000
# and school20000 too with BENCH_LARGE=1 (20000 persons write 23 GB).
#
# For each case it prints N, P (the pairs named together, from the summary
# of a --tables run), n (group records), M (names in them) and S (the pairs
# a sample can name: C(s, 2) per group, capped per class by the pairs of its
# persons), F (the pairs of persons both in every group of their class,
# which weigh nothing in the evidence), and for each run (statistics and matrices, -j 1, --no-sync) the
# wall time and the peak resident memory under GNU time (/usr/bin/time -v,
# Debian's `time` package) of the plain run, --tables --null-samples 0 and
# --tables (the check on T threads: the processors this process may use),
# each beside the estimate of the run's guard for the same sizes, with the
# constants read from src/threads/memory_estimate.cpp, and the estimate over the
# peak. Figures only; nothing is asserted.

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
    cases=(school1000 school3000 group5000 many24 planted24)
    [ "${BENCH_LARGE:-0}" = 1 ] && cases+=(school10000 school20000)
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
        school*)
            python3 "$here/generate_sample.py" "${name#school}" 2009 "$file"
            ;;
        group5000)
            python3 - "$file" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    out.write("T BIG\nI 1\nG " + " ".join("P%d" % i for i in range(1, 5001)) + "\n")
PY
            ;;
        many24)
            python3 "$here/generate_random_groups.py" "$file" 24
            ;;
        planted24)
            python3 "$here/generate_large_counts.py" "$file"
            ;;
        *)
            echo "unknown case: $name" >&2
            exit 2
            ;;
    esac
}

# n, M, S and F of a data file: S per class (a T record starts one), F the
# pairs of persons who are both in every group of their one class.
sizes_of() {
    python3 - "$1" <<'PY'
import sys
from collections import defaultdict
groups = members = 0
cls = 0
in_groups = defaultdict(int)
named = defaultdict(set)
everyone = set()
groups_of = defaultdict(int)
groups_of_person = defaultdict(int)
classes_of_person = defaultdict(set)
for raw in open(sys.argv[1], "rb"):
    words = raw.decode("latin-1").split()
    if not words:
        continue
    if words[0] == "T":
        cls += 1
    elif words[0] == "G" and len(words) > 1:
        s = len(words) - 1
        groups += 1
        members += s
        in_groups[cls] += s * (s - 1) // 2
        named[cls] |= set(words[1:])
        everyone |= set(words[1:])
        groups_of[cls] += 1
        for w in set(words[1:]):
            groups_of_person[w] += 1
            classes_of_person[w].add(cls)
pairs = lambda k: k * (k - 1) // 2
S = min(sum(min(in_groups[c], pairs(len(named[c]))) for c in in_groups), pairs(len(everyone)))
full = defaultdict(int)
for w, cs in classes_of_person.items():
    if len(cs) == 1 and groups_of_person[w] == groups_of[next(iter(cs))]:
        full[next(iter(cs))] += 1
print(groups, members, S, sum(pairs(f) for f in full.values()))
PY
}

# The guard's estimate in MiB: estimatedPeakBytes of src/threads/memory_estimate.cpp
# with its constants, for N P n M S F, the analysis (0/1), check threads T and
# whether samples vary (0/1).
estimate() {
    python3 - "$here/../src/threads/memory_estimate.cpp" "$@" <<'PY'
import re, sys
source = open(sys.argv[1]).read()
k = {m.group(1): eval(m.group(2).replace("u", ""))
     for m in re.finditer(r"constexpr std::uint64_t (k\w+) = ([^;]+);", source)}
N, P, n, M, S, F, analysis, T, vary = (int(v) for v in sys.argv[2:])
E = P - F
b = k["kBase"] + k["kPerPerson"] * N + k["kPerMembership"] * M + k["kPerGroup"] * n + k["kPerCell"] * N * N
if analysis:
    # The defaults: the groups from the whole evidence, each sample whole.
    b += k["kAnalysisBase"] + k["kPerPairAnalysed"] * P + k["kPerMembershipAnalysed"] * M + k["kPerGroupAnalysed"] * n
    b += k["kPerPairEvidence"] * E
    if T > 0:
        dense = N * (N - 1) // 2 > 0 and S >= N * (N - 1) // 2
        per_pair = k["kPerPairDenseSampleEvidence"] if dense else k["kPerPairSampleEvidence"]
        pair_bytes, threads = ((per_pair * S, T) if vary else
                               (k["kPerPairObservedSample"] * P + k["kPerPairSampleEvidence"] * E, 1))
        b += threads * (k["kPerMembershipCheck"] * M + k["kPerGroupCheck"] * n + pair_bytes)
print("%.1f" % (b / 1048576))
PY
}

# Runs quorvane under GNU time in the case's folder; prints "seconds MiB".
measure() {
    local folder=$1
    shift
    rm -f "$folder"/data_*
    (cd "$folder" && /usr/bin/time -v -o "$folder/time.txt" "$binary" -j 1 --no-sync --quiet "$@" data.dat) >/dev/null 2>&1 || true
    awk -F': ' '/Maximum resident set size/ { kib = $2 }
        /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i] }
        END { printf "%.2f %.1f\n", s, kib / 1024 }' "$folder/time.txt"
}

line() {
    local label=$1 seconds=$2 peak=$3 formula=$4
    printf '  %-28s %8.2f s  peak %9.1f MiB  estimate %9.1f MiB  (%.2f)\n' "$label" "$seconds" \
        "$peak" "$formula" "$(awk -v f="$formula" -v p="$peak" 'BEGIN { print f / p }')"
}

for name in "${cases[@]}"; do
    folder="$scratch/$name"
    mkdir -p "$folder"
    make_case "$name" "$folder/data.dat"
    bytes=$(stat -c %s "$folder/data.dat")
    read -r groups memberships sample_pairs certain < <(sizes_of "$folder/data.dat")
    read -r s0 m0 < <(measure "$folder" --tables --null-samples 0)
    persons=$(($(wc -l <"$folder/data_PERSONS_05E.csv") - 1))
    pairs=$(sed -n 's/.*; \([0-9]*\) of them were named together.*/\1/p' "$folder/data_SUMMARY_05E.txt")
    read -r s1 m1 < <(measure "$folder" --tables)
    vary=1
    grep -q "No trade can change" "$folder/data_SUMMARY_05E.txt" && vary=0
    read -r sp mp < <(measure "$folder")
    echo "$name: $bytes bytes, N = $persons, P = $pairs, n = $groups, M = $memberships, S = $sample_pairs, F = $certain, T = $threads$([ $vary = 0 ] && echo ', no trade possible')"
    line "statistics and matrices" "$sp" "$mp" "$(estimate "$persons" "$pairs" "$groups" "$memberships" "$sample_pairs" "$certain" 0 0 1)"
    line "--tables --null-samples 0" "$s0" "$m0" "$(estimate "$persons" "$pairs" "$groups" "$memberships" "$sample_pairs" "$certain" 1 0 1)"
    line "--tables" "$s1" "$m1" "$(estimate "$persons" "$pairs" "$groups" "$memberships" "$sample_pairs" "$certain" 1 "$threads" "$vary")"
    rm -rf "$folder"
done
