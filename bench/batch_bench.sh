#!/usr/bin/env bash
# Benchmark of command-line runs.
#
#   bench/batch_bench.sh BINARY [FOLDER_BENCH]
#
# 1. A batch: BATCH_FILES (default 60) seeded schools of BATCH_SIZE persons
#    (default 300; bench/generate_sample.py, seeds 1..BATCH_FILES) in one
#    folder, statistics and matrices as the defaults give them, each run
#    replacing the results of the one before (as a rerun of a batch does).
#    In turns, BATCH_RUNS (default 7) rounds of: the batch at -j 1 and at
#    -j BATCH_JOBS (default: the processors), synced and with --no-sync, and
#    the floor of the same work done by the simplest tools: each result file
#    copied by its own `cat` from a saved copy onto an existing file of the
#    same name, all by one shell one after another, and in BATCH_JOBS shells
#    side by side, each copying its share of the files one after another; and the same with `dd conv=fsync` (truncated,
#    written, synced), the floor of the synced batch. Printed: the medians,
#    the speed-ups (median -j 1 / median -j N) and the median of the rounds'
#    ratios of the parallel batch to the parallel floor.
# 2. With FOLDER_BENCH (bench/folder_bench.cpp): the file operations alone of
#    200 classrooms of 30 (each classroom's seven results created, written,
#    synced and renamed in one folder, nothing formatted), replacing the
#    results of an untimed first pass, at 1 thread and at BATCH_JOBS.
# 3. One large file: a seeded BATCH_PERSONS-person school (default 1000) run
#    from the command line and from the dialogue with the same choices, and
#    the command-line run with --tables, taken in turns; printed: the median
#    of 3 x BATCH_RUNS runs of each and the ratio of the first two. Previous
#    results are removed before each of these runs. BATCH_PERSONS=0 leaves
#    this part out.
# Figures only: nothing here passes or fails.
set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -x "$1" ]; then
    echo "usage: $0 BINARY [FOLDER_BENCH]" >&2
    exit 2
fi
folder_bench=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
files=${BATCH_FILES:-60}
size=${BATCH_SIZE:-300}
runs=${BATCH_RUNS:-7}
persons=${BATCH_PERSONS:-1000}
processors=$(nproc 2>/dev/null || echo 1)
jobs=${BATCH_JOBS:-$processors}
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

# Median of the arguments, printed with two decimals.
median_ratio() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] }'
}

clean_results() {
    find "$1" -maxdepth 1 -type f ! -name '*.dat' -delete
}

# Microseconds that "$@" takes, run in folder $1.
time_us() {
    local folder=$1 start end
    shift
    start=$(now_us)
    if ! (cd "$folder" && "$@") > /dev/null; then
        echo "$0: $* failed" >&2
        exit 1
    fi
    end=$(now_us)
    echo $((end - start))
}

batch="$scratch/batch"
mkdir -p "$batch"
for ((seed = 1; seed <= files; ++seed)); do
    "$python" "$here/generate_sample.py" "$size" "$seed" "$batch/school$(printf '%03d' "$seed").dat"
done
# The results the timed batches replace, saved for the floor, and the files
# of the same names that the floor replaces.
"$binary" --quiet -j "$jobs" "$batch"/school*.dat > /dev/null
saved="$scratch/saved"
copies="$scratch/copies"
mkdir -p "$saved" "$copies"
find "$batch" -maxdepth 1 -type f ! -name '*.dat' -exec cp {} "$saved/" \;
cp "$saved"/* "$copies/"
results=()
while IFS= read -r f; do results+=("$f"); done < <(find "$saved" -type f -printf '%f\n' | sort)
result_count=${#results[@]}
result_bytes=$(find "$saved" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')

# The floor in $1 lanes: lane k copies results k, k + $1, ... one after
# another with `$2` (cat: truncate and write; dd: the same and sync); the
# lanes run side by side.
floor_lanes() {
    local lanes=$1 tool=$2 lane i
    for ((lane = 0; lane < lanes; ++lane)); do
        (
            for ((i = lane; i < result_count; i += lanes)); do
                if [ "$tool" = cat ]; then
                    cat "$saved/${results[i]}" > "$copies/${results[i]}"
                else
                    dd if="$saved/${results[i]}" of="$copies/${results[i]}" bs=1M conv=fsync \
                        status=none
                fi
            done
        ) &
    done
    wait
}
floor_files() { floor_lanes "$1" cat; }
floor_synced() { floor_lanes "$1" dd; }
names=()
while IFS= read -r f; do names+=("$f"); done < <(cd "$batch" && ls school*.dat)

declare -A took
labels=(serial parallel serial_ns parallel_ns floor_serial floor_parallel sync_floor_serial
    sync_floor_parallel)
for label in "${labels[@]}"; do took[$label]=""; done
to_floor="" to_sync_floor=""
for ((r = 0; r < runs; ++r)); do
    t=$(time_us "$batch" "$binary" --quiet -j 1 "${names[@]}"); took[serial]+=" $t"
    t=$(time_us "$batch" "$binary" --quiet -j "$jobs" "${names[@]}"); took[parallel]+=" $t"
    p_sync=$t
    t=$(time_us "$batch" "$binary" --quiet --no-sync -j 1 "${names[@]}"); took[serial_ns]+=" $t"
    t=$(time_us "$batch" "$binary" --quiet --no-sync -j "$jobs" "${names[@]}")
    took[parallel_ns]+=" $t"
    p_nosync=$t
    t=$(time_us "$scratch" floor_files 1); took[floor_serial]+=" $t"
    t=$(time_us "$scratch" floor_files "$jobs"); took[floor_parallel]+=" $t"
    to_floor+=" $(awk -v a="$p_nosync" -v b="$t" 'BEGIN { print a / b }')"
    t=$(time_us "$scratch" floor_synced 1); took[sync_floor_serial]+=" $t"
    t=$(time_us "$scratch" floor_synced "$jobs"); took[sync_floor_parallel]+=" $t"
    to_sync_floor+=" $(awk -v a="$p_sync" -v b="$t" 'BEGIN { print a / b }')"
done
declare -A median
for label in "${labels[@]}"; do
    # shellcheck disable=SC2086
    median[$label]=$(median_s ${took[$label]})
done
speed_up() { awk -v a="${median[$1]}" -v b="${median[$2]}" 'BEGIN { printf "%.2f", a / b }'; }

echo "A batch: $files schools of $size persons, each run replacing the earlier results"
echo "  ($result_count result files, $result_bytes bytes; $processors processors; medians of $runs rounds in turns)"
printf '  %-34s %8s %8s %9s\n' "" "-j 1" "-j $jobs" "speed-up"
row() {
    printf '  %-34s %7ss %7ss %9s\n' "$1" "${median[$2]}" "${median[$3]}" "$(speed_up "$2" "$3")"
}
row "quorvane --no-sync" serial_ns parallel_ns
row "floor: cat onto each file" floor_serial floor_parallel
row "quorvane, synced" serial parallel
row "floor: dd conv=fsync onto each file" sync_floor_serial sync_floor_parallel
# shellcheck disable=SC2086
printf '  --no-sync speed-up / floor speed-up %.2f; -j %d / parallel cat floor %s (median of rounds)\n' \
    "$(awk -v a="$(speed_up serial_ns parallel_ns)" -v b="$(speed_up floor_serial floor_parallel)" \
        'BEGIN { print a / b }')" "$jobs" "$(median_ratio $to_floor)"
# shellcheck disable=SC2086
printf '  synced speed-up / synced floor speed-up %.2f; -j %d / parallel dd floor %s (median of rounds)\n' \
    "$(awk -v a="$(speed_up serial parallel)" -v b="$(speed_up sync_floor_serial sync_floor_parallel)" \
        'BEGIN { print a / b }')" "$jobs" "$(median_ratio $to_sync_floor)"

# The median time of BATCH_RUNS runs of the folder benchmark ("$@" after the
# folder and the count), each replacing the files of an untimed first pass.
floor_timed() {
    local folder=$1
    shift
    local times=()
    find "$folder" -mindepth 1 -delete
    "$folder_bench" "$folder" 200 "$@" > /dev/null
    for ((r = 0; r < runs; ++r)); do
        times+=("$("$folder_bench" "$folder" 200 "$@" | awk '{ printf "%d", $1 * 1e6 }')")
    done
    median_s "${times[@]}"
}

if [ -n "$folder_bench" ] && [ -x "$folder_bench" ]; then
    floor="$scratch/floor"
    mkdir -p "$floor"
    echo "The file operations alone (200 classrooms of 30, seven results each, one folder, replaced)"
    for sync in "" --no-sync; do
        serial=$(floor_timed "$floor" 1 $sync)
        parallel=$(floor_timed "$floor" "$jobs" $sync)
        printf '  %-9s 1 thread %s s, %d threads %s s (speed-up %.2f)\n' "${sync:-synced}" \
            "$serial" "$jobs" "$parallel" \
            "$(awk -v a="$serial" -v b="$parallel" 'BEGIN { print a / b }')"
    done
fi

[ "$persons" -gt 0 ] || exit 0
echo "One school from the command line and from the dialogue"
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
