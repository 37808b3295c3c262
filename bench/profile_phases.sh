#!/usr/bin/env bash
# Where the time of one statistics run with matrices goes, phase by phase.
#
#   bench/profile_phases.sh BINARY [N]        (default N: 1000)
#
# Writes the seeded N-person sample (the one bench/run_bench.sh uses), runs
# the binary once under `perf record` with DWARF call graphs, and prints for
# each phase procedure its inclusive share of the samples and the CPU time
# that share stands for, then the functions with the most self time. Nothing
# is added to the program: the phases are found by their function names, so
# the binary needs its symbols (the Release build keeps them).
#
# perf must be allowed to sample the process; as a normal user with
# kernel.perf_event_paranoid = 2 only user-space time is seen (the write
# system calls then drop out of the figures).
# BENCH_SEED (default 2009) picks the sample, as in run_bench.sh.

set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BINARY [N]" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
binary=$1
persons=${2:-1000}
seed=${BENCH_SEED:-2009}
if [ ! -x "$binary" ]; then
    echo "$0: $binary is not an executable file" >&2
    exit 2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
if ! command -v perf >/dev/null; then
    echo "$0: perf is not installed (Debian: apt-get install linux-perf)" >&2
    exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-profile.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/run"
python3 "$here/generate_sample.py" "$persons" "$seed" "$scratch/run/school.dat"
printf 'school.dat\ny\ne\n5\ny\nq\n' > "$scratch/answers"

# A sample every period_ns of CPU time: fine enough for a classroom run,
# coarse enough that a school run's record stays small.
if [ "$persons" -le 300 ]; then period_ns=20000; else period_ns=250000; fi

# One warm-up run so the page cache and the binary are hot.
(cd "$scratch/run" && "$binary" < ../answers > /dev/null)
(cd "$scratch/run" &&
    perf record -q -o ../perf.data -e cpu-clock -c "$period_ns" --call-graph dwarf,8192 \
        "$binary" < ../answers > /dev/null 2> ../perf.log)

report() {
    perf report -i "$scratch/perf.data" --stdio "$@" 2>/dev/null | grep -v '^#' | grep -v '^$'
}
samples=$(report --no-children -n --sort comm -g none | awk '{ s += $2 } END { print s + 0 }')
total_ms=$(awk -v s="$samples" -v p="$period_ns" 'BEGIN { printf "%.1f", s * p / 1e6 }')

echo "profile of one statistics run with matrices, N = $persons (seed $seed)"
echo "CPU time sampled: $total_ms ms ($samples samples of $((period_ns / 1000)) us)"
echo
printf '%-34s %9s %9s\n' "phase (function)" "share" "CPU ms"

children=$(perf report -i "$scratch/perf.data" --stdio --children --sort symbol -g none \
    --percent-limit 0 2>/dev/null | grep -v '^#' | grep -v '^$')
phase() {
    local label=$1 symbol=$2
    local share
    share=$(awk -v sym="quorvane::$symbol" '
        { name = $0; sub(/^[^]]*\] /, "", name); sub(/([ \t]+-)*[ \t]*$/, "", name)
          gsub(/\[abi:[a-z0-9]*\]/, "", name) }
        name == sym { gsub(/%/, "", $1); print $1; found = 1; exit }
        END { if (!found) print "0" }' <<< "$children")
    awk -v l="$label" -v s="$share" -v t="$total_ms" \
        'BEGIN { printf "%-34s %8.1f%% %9.1f\n", l, s, s * t / 100 }'
}
phase "header block" writeReportHeader
phase "intake" readNominations
phase "total-sample summary" writeSampleSummary
phase "co-occurrence table" buildCoOccurrenceTable
phase "word-processor matrix" writeWordMatrix
phase "SPSS data" writeSpssData
phase "SPSS syntax" writeSpssSyntax
phase "per-nominee summary" writeNomineeSummary
phase "statistics pages" writeStatisticsPages
phase "  of which pair statistics" computePairStatistics
phase "order of the significant pairs" orderSignificantPairs
phase "  of which objective file" writeObjectiveFile
phase "  of which map file" writeMapFile
phase "whole run (runQuorvane)" runQuorvane
echo "across all phases:"
phase "  number formatting" formatMaskedInto
phase "  buffered writes (writeText)" writeText
phase "  writer thread (system writes)" WriteBehind::writeJobs

echo
echo "most self time:"
perf report -i "$scratch/perf.data" --stdio --no-children --sort symbol -g none \
    --percent-limit 1 2>/dev/null | grep -v '^#' | grep -v '^$' | awk 'NR <= 15' |
    awk '{ share = $1; $1 = ""; sub(/^ +/, ""); sub(/( +-)* *$/, ""); printf "  %7s  %s\n", share, $0 }'
