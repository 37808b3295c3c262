#!/usr/bin/env bash
# Benchmark of command-line runs.
#
#   bench/batch_bench.sh BINARY [FOLDER_BENCH]
#
# 1. Many classrooms: BATCH_FILES (default 200) seeded 30-person classrooms
#    (bench/generate_sample.py, seeds 1..BATCH_FILES) in one invocation,
#    statistics and matrices as the defaults give them, at -j 1 and at
#    -j = the processors of this machine. Printed: the median wall time of
#    BATCH_RUNS (default 5) runs at each, and the speed-up. With
#    FOLDER_BENCH (bench/folder_bench.cpp) the same for the file operations
#    alone (each classroom's seven results created, written, synced and
#    renamed in one folder, nothing formatted), synced and with --no-sync:
#    the speed-up the file system itself allows there.
# 2. One large file: a seeded BATCH_PERSONS-person school (default 1000) run
#    from the command line and from the dialogue with the same choices, and
#    the command-line run with --tables, taken in turns; printed: the median
#    of 3 x BATCH_RUNS runs of each and the ratio of the first two.
# Previous results are removed before every run, so each run writes new
# files. Figures only: nothing here passes or fails.
set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -x "$1" ]; then
    echo "usage: $0 BINARY [FOLDER_BENCH]" >&2
    exit 2
fi
folder_bench=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
files=${BATCH_FILES:-200}
runs=${BATCH_RUNS:-5}
persons=${BATCH_PERSONS:-1000}
processors=$(nproc 2>/dev/null || echo 1)
python=$(command -v python3 || true)
if [ -z "$python" ]; then
    echo "$0: python3 is needed to write the samples" >&2
    exit 2
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

now_us() {
    local t=${EPOCHREALTIME/./}
    echo "$t"
}

# Median of the arguments (microseconds), printed as seconds.
median_s() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] / 1e6 }'
}

clean_results() {
    find "$1" -maxdepth 1 -type f ! -name '*.dat' -delete
}

# Runs "$@" in folder $1 BATCH_RUNS times; prints the median in seconds.
timed() {
    local folder=$1
    shift
    local times=() start end
    for ((r = 0; r < runs; ++r)); do
        clean_results "$folder"
        start=$(now_us)
        (cd "$folder" && "$@")
        end=$(now_us)
        times+=($((end - start)))
    done
    median_s "${times[@]}"
}

classrooms="$scratch/classrooms"
mkdir -p "$classrooms"
for ((seed = 1; seed <= files; ++seed)); do
    "$python" "$here/generate_sample.py" 30 "$seed" "$classrooms/class$(printf '%03d' "$seed").dat"
done

echo "Command-line runs ($processors processors)"
serial=$(timed "$classrooms" bash -c "\"$binary\" --quiet -j 1 class*.dat")
parallel=$(timed "$classrooms" bash -c "\"$binary\" --quiet -j $processors class*.dat")
printf '  %d classrooms of 30 persons, -j 1:   %s s\n' "$files" "$serial"
printf '  %d classrooms of 30 persons, -j %d:  %s s (speed-up %.2f)\n' "$files" "$processors" \
    "$parallel" "$(awk -v a="$serial" -v b="$parallel" 'BEGIN { print a / b }')"
serial=$(timed "$classrooms" bash -c "\"$binary\" --quiet --no-sync -j 1 class*.dat")
parallel=$(timed "$classrooms" bash -c "\"$binary\" --quiet --no-sync -j $processors class*.dat")
printf '  the same with --no-sync, -j 1:          %s s\n' "$serial"
printf '  the same with --no-sync, -j %d:         %s s (speed-up %.2f)\n' "$processors" \
    "$parallel" "$(awk -v a="$serial" -v b="$parallel" 'BEGIN { print a / b }')"

# The median time of BATCH_RUNS runs of the folder benchmark ("$@" after the
# folder and the count), each into an emptied folder as above.
floor_timed() {
    local folder=$1
    shift
    local times=()
    for ((r = 0; r < runs; ++r)); do
        find "$folder" -mindepth 1 -delete
        times+=("$("$folder_bench" "$folder" "$files" "$@" | awk '{ printf "%d", $1 * 1e6 }')")
    done
    median_s "${times[@]}"
}

if [ -n "$folder_bench" ] && [ -x "$folder_bench" ]; then
    floor="$scratch/floor"
    mkdir -p "$floor"
    echo "The file operations alone (seven results per classroom, one folder)"
    for sync in "" --no-sync; do
        serial=$(floor_timed "$floor" 1 $sync)
        parallel=$(floor_timed "$floor" "$processors" $sync)
        printf '  %-9s 1 thread %s s, %d threads %s s (speed-up %.2f)\n' "${sync:-synced}" \
            "$serial" "$processors" "$parallel" \
            "$(awk -v a="$serial" -v b="$parallel" 'BEGIN { print a / b }')"
    done
fi

school="$scratch/school"
mkdir -p "$school"
"$python" "$here/generate_sample.py" "$persons" 2009 "$school/school.dat"
# Both through a shell, so that the two differ only in how the choices come,
# and taken in turns, so that a change in the machine's load falls on both.
cli_times=() dialogue_times=() tables_times=()
for ((r = 0; r < 3 * runs; ++r)); do
    clean_results "$school"
    start=$(now_us)
    (cd "$school" && bash -c "\"$binary\" --quiet school.dat")
    end=$(now_us)
    cli_times+=($((end - start)))
    clean_results "$school"
    start=$(now_us)
    (cd "$school" && bash -c "printf 'school.dat\ny\ne\n5\ny\nq\n' | \"$binary\" > /dev/null")
    end=$(now_us)
    dialogue_times+=($((end - start)))
    clean_results "$school"
    start=$(now_us)
    (cd "$school" && bash -c "\"$binary\" --quiet --tables school.dat")
    end=$(now_us)
    tables_times+=($((end - start)))
done
command_line=$(median_s "${cli_times[@]}")
dialogue=$(median_s "${dialogue_times[@]}")
tables=$(median_s "${tables_times[@]}")
printf '  %d persons from the command line:  %s s\n' "$persons" "$command_line"
printf '  %d persons from the dialogue:      %s s (command line / dialogue %.3f)\n' "$persons" \
    "$dialogue" "$(awk -v a="$command_line" -v b="$dialogue" 'BEGIN { print a / b }')"
printf '  %d persons with --tables:          %s s\n' "$persons" "$tables"
