#!/usr/bin/env bash
# Byte-identity guard for optimisation work.
#
#   bench/check_outputs.sh BINARY            compare with bench/checksums.txt
#   bench/check_outputs.sh BINARY --record   (re)write bench/checksums.txt
#
# The recorded checksums were taken from the program as it stood before the
# speed work, on purpose: they are not an expectation of correct output (the
# test suite holds those, worked out by hand), only a before/after guard that
# an optimisation keeps every byte of every result file the same. Re-record
# them whenever a deliberate change of output lands before optimising.
#
# It writes the seeded 300-person sample (bench/generate_sample.py), runs two
# statistics runs with matrices on it, criterion E and criterion Z, both at
# level 5, each in its own folder, with the clock frozen at 2009-03-07
# 09:05:03 UTC by faketime, and takes the SHA-256 of every result file, of the
# console transcript and of the sample itself. The SPSS syntax file names the
# folder the run was made in; that folder is replaced by "<run folder>"
# before hashing, so the checksums do not depend on the scratch folder.
#
# Exit status: 0 equal (or skipped: faketime missing), 1 different (a diff is
# printed), 2 usage or setup error.

set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
record=$here/checksums.txt
seed=2009
persons=300

if [ $# -lt 1 ] || [ $# -gt 2 ] || { [ $# = 2 ] && [ "$2" != --record ]; }; then
    echo "usage: $0 BINARY [--record]" >&2
    exit 2
fi
binary=$1
if [ ! -x "$binary" ]; then
    echo "$0: $binary is not an executable file" >&2
    exit 2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

python=$(command -v python3 || true)
if [ -z "$python" ]; then
    echo "$0: python3 is needed to write the sample" >&2
    exit 2
fi

faketime_library=
for candidate in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
                 /usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1 \
                 /usr/lib/faketime/libfaketime.so.1 /usr/lib64/faketime/libfaketime.so.1; do
    if [ -r "$candidate" ]; then faketime_library=$candidate; break; fi
done
if [ -z "$faketime_library" ]; then
    echo "skipped: faketime is not installed (apt-get install faketime); the report's run date would vary"
    exit 0
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$python" "$here/generate_sample.py" "$persons" "$seed" "$scratch/school.dat"

for criterion in e z; do
    mkdir "$scratch/$criterion"
    cp "$scratch/school.dat" "$scratch/$criterion/school.dat"
    status=0
    (cd "$scratch/$criterion" &&
        printf 'school.dat\ny\n%s\n5\ny\nq\n' "$criterion" |
        env TZ=UTC FAKETIME="2009-03-07 09:05:03" LD_PRELOAD="$faketime_library" \
            "$binary" > ../console-$criterion.txt 2>&1) || status=$?
    if [ "$status" != 0 ]; then
        echo "run with criterion $criterion ended with status $status" >> "$scratch/console-$criterion.txt"
    fi
    rm "$scratch/$criterion/school.dat"
    mv "$scratch/console-$criterion.txt" "$scratch/$criterion/console.txt"
done

# One line per file: hash, two blanks, path relative to the scratch folder.
"$python" - "$scratch" > "$scratch/actual.txt" <<'EOF'
import hashlib, os, sys
root = sys.argv[1]
paths = ["school.dat"]
for sub in ("e", "z"):
    paths += [sub + "/" + name for name in sorted(os.listdir(os.path.join(root, sub)))]
for rel in paths:
    with open(os.path.join(root, rel), "rb") as f:
        data = f.read()
    if rel.endswith(".sps"):
        folder = os.path.join(root, os.path.dirname(rel))
        for form in (os.path.realpath(folder), folder):
            data = data.replace(form.encode(), b"<run folder>")
    print(hashlib.sha256(data).hexdigest() + "  " + rel)
EOF

if [ $# = 2 ]; then
    {
        echo "# SHA-256 of every result file of the seeded 300-person sample (seed $seed),"
        echo "# statistics with matrices at level 5, criterion E (e/) and criterion Z (z/),"
        echo "# clock frozen at 2009-03-07 09:05:03 UTC; console.txt is the transcript."
        echo "# A before/after guard for optimisations, recorded from the program as it"
        echo "# was: not an expectation of correct output. Check or re-record with"
        echo "# bench/check_outputs.sh BINARY [--record]."
        cat "$scratch/actual.txt"
    } > "$record"
    echo "recorded $(wc -l < "$scratch/actual.txt") checksums in $record"
    exit 0
fi

if [ ! -r "$record" ]; then
    echo "$0: no recorded checksums ($record); record them with --record" >&2
    exit 2
fi
if diff -u --label recorded --label actual <(grep -v '^#' "$record") "$scratch/actual.txt"; then
    echo "outputs identical: $(wc -l < "$scratch/actual.txt") files"
    exit 0
fi
echo "outputs differ from the recorded checksums (see the diff above)"
exit 1
