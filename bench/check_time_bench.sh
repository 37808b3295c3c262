#!/usr/bin/env bash
# The false-positive check's time per sample beside the estimate the run
# announces for a large run (src/threads/memory_estimate.cpp, its constants read
# from the source).
#
#   bench/check_time_bench.sh QUORVANE [MB ...]
#
# Each MB is the size of a data file of 2000 persons whose records of 2 to 8
# members are drawn at random (seed 2109, as the 24 MB file of
# bench/memory_bench.sh); default 24 60 120, and 300 with BENCH_LARGE=1.
# Each file is run with --tables on one thread with 0 and with 2 samples; the
# difference over 2 is the measured time of a sample.
set -euo pipefail
quorvane=$(realpath "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then
    sizes=(24 60 120)
    if [ "${BENCH_LARGE:-0}" = 1 ]; then sizes+=(300); fi
fi
source_file="$here/../src/threads/memory_estimate.cpp"
constant() { sed -n "s/^constexpr double $1 = \([0-9.e-]*\);.*/\1/p" "$source_file"; }
seconds=$(constant kSampleSeconds)
growth=$(constant kSampleGrowth)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf '%-6s %12s %10s %10s %10s %8s\n' MB memberships measured estimate ratio "peak MiB"
for mb in "${sizes[@]}"; do
    file="$folder/many$mb.dat"
    /usr/bin/python3 "$here/generate_random_groups.py" "$file" "$mb"
    memberships=$(awk '$1 == "G" { m += NF - 1 } END { print m }' "$file")
    declare -A wall peak
    for samples in 0 2; do
        out="$folder/out$samples"
        rm -rf "$out"
        mkdir "$out"
        /usr/bin/time -f "%e %M" -o "$folder/time.txt" "$quorvane" --tables --threads 1 \
            --null-samples "$samples" --output-dir "$out" "$file" > /dev/null 2>&1
        read -r wall[$samples] peak[$samples] < "$folder/time.txt"
    done
    awk -v mb="$mb" -v m="$memberships" -v a="${wall[0]}" -v b="${wall[2]}" \
        -v k="$seconds" -v g="$growth" -v p="${peak[2]}" 'BEGIN {
            measured = (b - a) / 2; estimate = k * (m / 1e6) ^ g
            printf "%-6s %12d %9.2fs %9.2fs %10.2f %8.0f\n", mb, m, measured, estimate,
                   estimate / measured, p / 1024 }'
    rm -f "$file"
done
