#!/usr/bin/env bash
# qv_analyse in R against the program's own `--tables --no-matrices` run of
# the same file: a seeded school of N persons (default 3000), BENCH_RUNS
# runs of each (default 5) taken in turns, wall times and their ratio. The
# R call writes its tables into a scratch folder without waiting for the
# disk, so the program's run with --no-sync is shown too.
#
#   bench/r_bench.sh BINARY [N]
#
# Installs the R package into build-r/library first (tools/r-package.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
persons=${2:-3000}
runs=${BENCH_RUNS:-5}
"$here/../tools/r-package.sh" install >/dev/null 2>&1
library="$here/../build-r/library"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$here/generate_sample.py" "$persons" "${BENCH_SEED:-2009}" "$scratch/school.dat"
mkdir -p "$scratch/out"
cat > "$scratch/bench.R" <<'RCODE'
args <- commandArgs(trailingOnly = TRUE)
.libPaths(c(args[1], .libPaths()))
library(quorvane)
file <- args[2]
start <- proc.time()[["elapsed"]]
x <- qv_analyse(file)
cat(sprintf("%.3f\n", proc.time()[["elapsed"]] - start))
RCODE
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
program_times=()
scratch_times=()
r_times=()
for ((k = 1; k <= runs; k++)); do
  program_times+=("$(seconds "$binary" --tables --no-matrices --quiet --output-dir "$scratch/out" \
    "$scratch/school.dat")")
  scratch_times+=("$(seconds "$binary" --tables --no-matrices --quiet --no-sync \
    --output-dir "$scratch/out" "$scratch/school.dat")")
  r_times+=("$(Rscript "$scratch/bench.R" "$library" "$scratch/school.dat")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
program=$(median "${program_times[@]}")
scratch_run=$(median "${scratch_times[@]}")
r=$(median "${r_times[@]}")
echo "school of $persons persons, $runs runs of each taken in turns (median):"
echo "  program --tables --no-matrices:           ${program} s (${program_times[*]})"
echo "  the same with --no-sync (as qv_analyse):  ${scratch_run} s (${scratch_times[*]})"
echo "  R qv_analyse (its tables read and typed): ${r} s (${r_times[*]})"
printf '  ratio R / program: %.2f (target at most 1.5); R / program with --no-sync: %.2f\n' \
  "$(echo "$r / $program" | bc -l)" "$(echo "$r / $scratch_run" | bc -l)"
