#!/usr/bin/env python3
"""Compare the tables of two quorvane binaries on the same data files.

    compare_pvalues.py OLD_BINARY NEW_BINARY [--samples N] [--tolerance T] DATA_FILE ...

Each data file is copied into a scratch folder per binary and run there
with `--quiet --no-sync --tables --null-samples N` (default 100, so the
summary's check figures are compared too). Then, file by file:
  - the pairs tables must have the same rows and the same cells in every
    column but exact_p, q_value and holm_p; those must agree within the
    relative tolerance T (default 1e-13), or both be below 1e-290, where
    the last bits are those of gradual underflow;
  - the groups tables, the summaries, the persons tables and the GraphML
    files must be byte-identical;
  - every legacy result file must be byte-identical (the folder's name,
    which the syntax files hold, and the clock time in the headers aside).
Prints one line per data file and the largest relative difference met;
exits 1 when anything differs beyond that.
"""

import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

PVALUE_COLUMNS = ("exact_p", "q_value", "holm_p")


def run(binary, data, folder, samples):
    os.makedirs(folder)
    shutil.copy(data, folder)
    name = os.path.basename(data)
    subprocess.run([binary, "--quiet", "--no-sync", "--tables", "--null-samples", str(samples), name],
                   cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return {f: os.path.join(folder, f) for f in os.listdir(folder) if f != name}


def masked(data):
    """The bytes with the clock times of the runs' headers blanked."""
    return re.sub(rb"\d\d:\d\d:\d\d", b"hh:mm:ss", data)


def relative(a, b):
    if a == b:
        return 0.0
    if abs(a) < 1e-290 and abs(b) < 1e-290:
        return 0.0
    return abs(a - b) / max(abs(a), abs(b))


def compare_pairs(old, new):
    """Returns (largest relative difference, problems)."""
    with open(old, newline="", encoding="latin-1") as f:
        old_rows = list(csv.reader(f))
    with open(new, newline="", encoding="latin-1") as f:
        new_rows = list(csv.reader(f))
    problems = []
    if len(old_rows) != len(new_rows) or old_rows[:1] != new_rows[:1]:
        return 0.0, ["rows or header differ"]
    header = old_rows[0]
    pvalue = {header.index(c) for c in PVALUE_COLUMNS if c in header}
    largest = 0.0
    for r, (a, b) in enumerate(zip(old_rows[1:], new_rows[1:]), start=2):
        for k, (x, y) in enumerate(zip(a, b)):
            if k in pvalue:
                largest = max(largest, relative(float(x), float(y)))
            elif x != y:
                problems.append("row %d column %s: %s against %s" % (r, header[k], x, y))
    return largest, problems


def main():
    args = sys.argv[1:]
    samples = 100
    tolerance = 1e-13
    files = []
    while args:
        a = args.pop(0)
        if a == "--samples":
            samples = int(args.pop(0))
        elif a == "--tolerance":
            tolerance = float(args.pop(0))
        else:
            files.append(a)
    if len(files) < 3:
        sys.exit(__doc__)
    old_binary, new_binary = os.path.abspath(files[0]), os.path.abspath(files[1])
    scratch = tempfile.mkdtemp(prefix="quorvane-compare.")
    failed = False
    overall = 0.0
    try:
        for n, data in enumerate(files[2:]):
            old = run(old_binary, data, os.path.join(scratch, "old%d" % n), samples)
            new = run(new_binary, data, os.path.join(scratch, "new%d" % n), samples)
            problems = []
            if sorted(old) != sorted(new):
                problems.append("different files: %s against %s" % (sorted(old), sorted(new)))
            largest = 0.0
            for name in sorted(set(old) & set(new)):
                if "_PAIRS_" in name and name.endswith(".csv"):
                    diff, found = compare_pairs(old[name], new[name])
                    largest = max(largest, diff)
                    problems += [name + ": " + p for p in found]
                else:
                    # The syntax files name the folder they were written in.
                    with open(old[name], "rb") as f, open(new[name], "rb") as g:
                        a = f.read().replace(os.path.dirname(old[name]).encode(), b"FOLDER")
                        b = g.read().replace(os.path.dirname(new[name]).encode(), b"FOLDER")
                        if masked(a) != masked(b):
                            problems.append(name + " differs")
            if largest > tolerance:
                problems.append("p-values differ by %.3g relative" % largest)
            overall = max(overall, largest)
            status = "same" if not problems else "DIFFERENT"
            print("%s: %s, p-values within %.3g" % (data, status, largest))
            for p in problems[:10]:
                print("  " + p)
            failed = failed or bool(problems)
            shutil.rmtree(os.path.join(scratch, "old%d" % n))
            shutil.rmtree(os.path.join(scratch, "new%d" % n))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("largest relative difference of the p-values: %.3g" % overall)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
