#!/bin/sh
# Builds the fuzz targets (tests/fuzz, with clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) in build-fuzz and runs each for SECONDS
# (default 60) on a copy of its seed corpus in a scratch folder, so the
# repository never changes. Exits non-zero if any target finds a crash, a
# sanitizer report, a timeout (10 s per input) or runs out of memory (2 GB);
# the failing inputs are kept in the scratch folder, whose name is printed.
set -eu

SECONDS_EACH=${1:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S "$ROOT/tests/fuzz" -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DQUORVANE_WERROR=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" >/dev/null

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-fuzz-XXXXXX")
echo "fuzz: scratch folder $SCRATCH"

# Seeds: the examples and the hand-written files; the whole-run target gets
# each example followed by a NUL byte and the answers of a full run.
mkdir -p "$SCRATCH/records" "$SCRATCH/numbers" "$SCRATCH/run" "$SCRATCH/lists"
cp "$ROOT"/examples/*.dat "$ROOT"/tests/fuzz/corpus/records/* "$SCRATCH/records/"
cp "$ROOT"/tests/fuzz/corpus/numbers/* "$SCRATCH/numbers/"
cp "$ROOT"/tests/fuzz/corpus/run/* "$SCRATCH/run/"
cp "$ROOT"/tests/fuzz/corpus/lists/* "$SCRATCH/lists/"
for example in "$ROOT"/examples/*.dat; do
  name=$(basename "$example")
  { cat "$example"; printf '\000y\ne\n5\ny\nq\n'; } > "$SCRATCH/run/$name.full"
done

failed=0
run_target() {
  target=$1 corpus=$2
  mkdir -p "$SCRATCH/$target-artifacts"
  echo "fuzz: $target for $SECONDS_EACH s"
  if ! "$BUILD/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$SCRATCH/$target-artifacts/" \
      "$SCRATCH/$corpus" > "$SCRATCH/$target.log" 2>&1; then
    echo "fuzz: $target FAILED; see $SCRATCH/$target.log and $SCRATCH/$target-artifacts/" >&2
    tail -n 40 "$SCRATCH/$target.log" >&2
    failed=1
  fi
  grep -E '^stat::number_of_executed_units' "$SCRATCH/$target.log" | sed "s/^/fuzz: $target /" || true
}

run_target records_fuzzer records
run_target number_format_fuzzer numbers
run_target whole_run_fuzzer run
run_target csv_lists_fuzzer lists

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "fuzz: no crash found"
rm -rf "$SCRATCH"
