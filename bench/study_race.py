#!/usr/bin/python3
"""Two batches at once with the same --combined name, ROUNDS times (60).

Usage: bench/study_race.py QUORVANE [ROUNDS]

Each round starts two batches of the same study name in one scratch folder at
the same moment: one over a1.dat and a2.dat, the other over b1.dat and b2.dat
(the same seeded sample school under other names, so the study tables'
`file` column tells the batches apart). Once both have ended, the round counts
when the three study tables (persons, pairs, groups) all hold one batch's
files. Prints how many rounds did, and the rounds with a mix.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = ("PERSONS", "PAIRS", "GROUPS")


def files_of(table):
    """The data files a study table's rows come from (its first column)."""
    with open(table, encoding="utf-8", newline="") as handle:
        rows = handle.read().split("\r\n")[1:]
    return {row.split(",", 1)[0] for row in rows if row}


def main():
    quorvane = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    folder = tempfile.mkdtemp(prefix="quorvane-study-race-")
    try:
        sample = os.path.join(folder, "sample.dat")
        subprocess.run(["/usr/bin/python3", os.path.join(HERE, "generate_sample.py"), "300", "7",
                        sample], check=True)
        for name in ("a1", "a2", "b1", "b2"):
            shutil.copyfile(sample, os.path.join(folder, name + ".dat"))
        options = [quorvane, "--tables", "--quiet", "--null-samples", "0", "--combined", "study"]
        whole = 0
        mixed = []
        for round_number in range(1, rounds + 1):
            batches = [subprocess.Popen(options + [f"{side}1.dat", f"{side}2.dat"], cwd=folder,
                                        stderr=subprocess.PIPE) for side in ("a", "b")]
            statuses = []
            for batch in batches:
                batch.communicate()
                statuses.append(batch.returncode)
            sources = [files_of(os.path.join(folder, f"study_{table}_05E.csv")) for table in TABLES]
            if statuses == [0, 0] and all(s == sources[0] for s in sources) and \
                    sources[0] in ({"a1.dat", "a2.dat"}, {"b1.dat", "b2.dat"}):
                whole += 1
            else:
                mixed.append((round_number, statuses, [sorted(s) for s in sources]))
        print(f"{whole} of {rounds} rounds left one batch's three study tables")
        for round_number, statuses, sources in mixed:
            print(f"  round {round_number}: exit statuses {statuses}, "
                  + "; ".join(f"{t} from {', '.join(s)}" for t, s in zip(TABLES, sources)))
        return 0 if whole == rounds else 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
