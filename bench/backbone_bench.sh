#!/usr/bin/env bash
# Figures of the backbone analysis on seeded sample schools.
#
#   bench/backbone_bench.sh BUILD_DIR [N ...]     (default N: 300 1000 3000)
#
# Builds quorvane_backbone_bench and quorvane in BUILD_DIR, writes the seeded
# sample (bench/generate_sample.py, seed BENCH_SEED, default 2009) for each N
# and prints:
#   - the bench program's figures: the observed analysis phase by phase
#     (tests, corrections, groups, centrality), the false-positive check's
#     cost per sample on one thread against the observed analysis (also
#     under the fixed-row model, beside the plain curveball of the tests
#     making the same samples: the floor of the samples), the check with
#     BENCH_SAMPLES samples (default 100) on BENCH_THREADS threads (default:
#     all processors), and the curveball mixing check (T / 5, T and 10 T
#     trades, T the check's own);
#   - whole runs of the program (statistics and matrices, --no-sync), median
#     of BENCH_RUNS (default 5) wall times and the peak resident memory of
#     one run under GNU time (when /usr/bin/time exists): without tables,
#     with tables and no samples, with tables and 100 samples;
#   - in turns, BENCH_RUNS rounds of the plain run (the defaults, synced)
#     and the same with --tables --html (the default 100 samples, all
#     processors): the medians and the median of the rounds' ratios.
# Figures only; nothing is asserted.

set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [N ...]" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(300 1000 3000)
threads=${BENCH_THREADS:-$(nproc 2>/dev/null || echo 2)}
runs=${BENCH_RUNS:-5}

cmake --build "$build" --target quorvane_backbone_bench quorvane -j 4 >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-backbone.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Median wall time in seconds of `runs` runs of the command, results removed
# before each.
median_time() {
    local times=()
    for ((r = 0; r < runs; r++)); do
        rm -f "$scratch"/school_*
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=("$((end - start))")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] / 1e9 }'
}

peak_mib() {
    if [ ! -x /usr/bin/time ]; then
        echo "n/a"
        return
    fi
    rm -f "$scratch"/school_*
    /usr/bin/time -f '%M' -o "$scratch/rss" "$@" >/dev/null 2>&1
    awk '{ printf "%.1f", $1 / 1024 }' "$scratch/rss"
}

for n in "${sizes[@]}"; do
    python3 "$here/generate_sample.py" "$n" "${BENCH_SEED:-2009}" "$scratch/school.dat"
    echo "== N = $n"
    "$build/quorvane_backbone_bench" "$scratch/school.dat" "${BENCH_SAMPLES:-100}" "$threads"
    echo "whole runs (median of $runs, peak RSS of one):"
    plain=("$build/quorvane" --quiet --no-sync "$scratch/school.dat")
    tables=("$build/quorvane" --quiet --no-sync --tables --null-samples 0 "$scratch/school.dat")
    check=("$build/quorvane" --quiet --no-sync --tables --null-samples 100 "$scratch/school.dat")
    printf '  %-34s %8s s  %8s MiB\n' "no tables" "$(median_time "${plain[@]}")" \
        "$(peak_mib "${plain[@]}")"
    printf '  %-34s %8s s  %8s MiB\n' "tables, no samples" "$(median_time "${tables[@]}")" \
        "$(peak_mib "${tables[@]}")"
    printf '  %-34s %8s s  %8s MiB\n' "tables, 100 samples (all CPUs)" \
        "$(median_time "${check[@]}")" "$(peak_mib "${check[@]}")"
    plain_times=() full_times=() ratios=()
    for ((r = 0; r < runs; r++)); do
        rm -f "$scratch"/school_*
        start=$(date +%s%N)
        "$build/quorvane" --quiet "$scratch/school.dat" >/dev/null 2>&1
        end=$(date +%s%N)
        plain_ns=$((end - start))
        rm -f "$scratch"/school_*
        start=$(date +%s%N)
        "$build/quorvane" --quiet --tables --html "$scratch/school.dat" >/dev/null 2>&1
        end=$(date +%s%N)
        full_ns=$((end - start))
        plain_times+=("$plain_ns")
        full_times+=("$full_ns")
        ratios+=("$(awk -v a="$full_ns" -v b="$plain_ns" 'BEGIN { print a / b }')")
    done
    med() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    printf '  in turns: plain run %.3f s, --tables --html (100 samples) %.3f s, ratio %.2f [%.2f-%.2f]\n' \
        "$(med "${plain_times[@]}" | awk '{ print $1 / 1e9 }')" \
        "$(med "${full_times[@]}" | awk '{ print $1 / 1e9 }')" "$(med "${ratios[@]}")" \
        "$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)" \
        "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)"
done
