#!/usr/bin/env bash
# Benchmark of a full statistics run with matrices.
#
#   bench/run_bench.sh BINARY [N ...]        (default N: 30 300 1000 3000)
#
# For each N a seeded sample (bench/generate_sample.py) is written into a
# fresh scratch folder, and the binary is run on it with the answers
# "statistics yes, criterion E, level 5, matrices yes" fed on standard input.
# One untimed run under GNU time gives the peak resident memory, warms the
# caches and leaves the result files in place; then several timed rounds
# follow. Each round times, in turns, one run, which replaces the previous
# run's files, and two floors, the cost of writing those bytes at all:
#   - per file: each result file copied by its own `cat` from a saved copy
#     onto an existing file of the same name in another folder, as the shell
#     replaces a file (`cat saved > name`: truncated, then written);
#   - one file: one `cat` of all the result files, in name order, onto one
#     existing file.
# Both floors pay for overwriting what was there, as the run does.
#
# Printed per N: median wall time, peak RSS, total output bytes, the median
# of each floor, and the median [lowest-highest] of the rounds' ratios
# run / floor. Figures only.
#
set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ]; then
    echo "usage: $0 BINARY [N ...]" >&2
    exit 2
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
binary=$1
shift
if [ ! -x "$binary" ]; then
    echo "$0: $binary is not an executable file" >&2
    exit 2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then
    sizes=(30 300 1000 3000)
    [ "${BENCH_LARGE:-0}" = 1 ] && sizes+=(10000)
fi
seed=${BENCH_SEED:-2009}

python=$(command -v python3 || true)
if [ -z "$python" ]; then
    echo "$0: python3 is needed to write the samples" >&2
    exit 2
fi

gnu_time=/usr/bin/time
if [ ! -x "$gnu_time" ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    apt-get install -y time >/dev/null 2>&1 || true
fi
if [ ! -x "$gnu_time" ] || ! "$gnu_time" -v true >/dev/null 2>&1; then
    echo "note: GNU time (/usr/bin/time) is missing; peak RSS is shown as n/a"
    gnu_time=
fi

# Microseconds between two $EPOCHREALTIME readings (no process started).
elapsed_us() {
    local a=$1 b=$2
    echo $(( (${b%.*} - ${a%.*}) * 1000000 + 10#${b#*.} - 10#${a#*.} ))
}

median() {
    tr ' ' '\n' | grep -v '^$' | sort -n | awk '
        { v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

scratch_dirs=()
cleanup() {
    if [ "${BENCH_KEEP:-0}" = 1 ]; then
        for d in "${scratch_dirs[@]}"; do echo "kept: $d"; done
    else
        for d in "${scratch_dirs[@]}"; do rm -rf "$d"; done
    fi
}
trap cleanup EXIT

echo "quorvane benchmark: statistics run, criterion E, level 5, with matrices"
echo "binary: $binary"
echo "seed: $seed; $(nproc) CPUs; $(uname -sr)"
echo
printf '%6s %5s %10s %9s %13s %11s %-19s %10s %-19s\n' \
    N runs "time (ms)" "RSS (MiB)" "output bytes" "files (ms)" "run/files" "one (ms)" "run/one"

for n in "${sizes[@]}"; do
    if [ -n "${BENCH_RUNS:-}" ]; then runs=$BENCH_RUNS
    elif [ "$n" -ge 10000 ]; then runs=5; elif [ "$n" -ge 3000 ]; then runs=9
    elif [ "$n" -ge 1000 ]; then runs=15; else runs=11; fi
    [ "$runs" -ge 1 ] || runs=1
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-bench.XXXXXX")
    scratch_dirs+=("$scratch")
    work=$scratch/run
    mkdir "$work"
    "$python" "$here/generate_sample.py" "$n" "$seed" "$work/school.dat"
    printf 'school.dat\ny\ne\n5\ny\nq\n' > "$scratch/answers"

    cd "$work"
    run_once() {
        local status=0
        if [ "${BENCH_NO_SYNC:-0}" = 1 ]; then
            "$@" "$binary" --no-sync --quiet school.dat > ../console.log 2>&1 || status=$?
        else
            "$@" "$binary" < ../answers > ../console.log 2>&1 || status=$?
        fi
        if [ "$status" != 0 ]; then
            echo "N = $n: the run ended with status $status; its console:" >&2
            tail -n 5 ../console.log >&2
            exit 1
        fi
    }

    # Untimed run: peak memory, warm caches, and the files the timed runs
    # replace.
    rss=n/a
    if [ -n "$gnu_time" ]; then
        run_once "$gnu_time" -v -o "$scratch/time.txt"
        kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$scratch/time.txt")
        rss=$(awk -v kb="$kb" 'BEGIN { printf "%.1f", kb / 1024 }')
    else
        run_once
    fi
    outputs=()
    while IFS= read -r f; do outputs+=("$f"); done < <(
        find . -mindepth 1 -maxdepth 1 -type f ! -name school.dat -printf '%f\n' | sort)
    # The per-file floor copies saved copies of the results onto files of
    # the same names in a folder of its own.
    mkdir "$scratch/saved" "$scratch/files"
    for f in "${outputs[@]}"; do
        cp "$f" "$scratch/saved/$f"
        cp "$f" "$scratch/files/$f"
    done
    cat "${outputs[@]}" > "$scratch/floor.out"

    times="" files_floors="" one_floors="" files_ratios="" one_ratios=""
    ratio_of() { awk -v t="$1" -v f="$2" 'BEGIN { printf "%.4f", (f > 0 ? t / f : 0) }'; }
    for ((r = 0; r < runs; r++)); do
        t0=$EPOCHREALTIME
        run_once
        t1=$EPOCHREALTIME
        run_us=$(elapsed_us "$t0" "$t1")
        t0=$EPOCHREALTIME
        for f in "${outputs[@]}"; do cat "$scratch/saved/$f" > "$scratch/files/$f"; done
        t1=$EPOCHREALTIME
        files_us=$(elapsed_us "$t0" "$t1")
        t0=$EPOCHREALTIME
        cat "${outputs[@]}" > "$scratch/floor.out"
        t1=$EPOCHREALTIME
        one_us=$(elapsed_us "$t0" "$t1")
        times+=" $run_us"
        files_floors+=" $files_us"
        one_floors+=" $one_us"
        files_ratios+=" $(ratio_of "$run_us" "$files_us")"
        one_ratios+=" $(ratio_of "$run_us" "$one_us")"
    done
    bytes=$(stat -c %s "${outputs[@]}" | awk '{ s += $1 } END { print s }')
    cd /

    spread() {
        local values=$1
        printf '%s [%s-%s]' "$(echo "$values" | median | awk '{ printf "%.2f", $1 }')" \
            "$(echo "$values" | tr ' ' '\n' | grep -v '^$' | sort -n | head -1 | awk '{ printf "%.2f", $1 }')" \
            "$(echo "$values" | tr ' ' '\n' | grep -v '^$' | sort -n | tail -1 | awk '{ printf "%.2f", $1 }')"
    }
    awk -v n="$n" -v runs="$runs" -v t="$(echo "$times" | median)" -v rss="$rss" -v b="$bytes" \
        -v ff="$(echo "$files_floors" | median)" -v fr="$(spread "$files_ratios")" \
        -v of="$(echo "$one_floors" | median)" -v or="$(spread "$one_ratios")" 'BEGIN {
        printf "%6d %5d %10.1f %9s %13.0f %11.1f %-19s %10.1f %-19s\n",
            n, runs, t / 1000, rss, b, ff / 1000, fr, of / 1000, or
    }'
    if [ "${BENCH_KEEP:-0}" != 1 ]; then rm -rf "$scratch"; fi
done
echo
echo "time: median wall time of the runs, each replacing the previous results;"
echo "files: median time to cat each result file onto an existing file of its name;"
echo "one: median time to cat all of them onto one existing file; run/files and"
echo "run/one: median [lowest-highest] of the rounds' ratios (run, files, one in turns)."
