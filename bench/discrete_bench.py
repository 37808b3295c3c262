#!/usr/bin/python3
"""The discrete false-discovery procedure (--correction dbh) beside
Benjamini-Hochberg and Holm: calibration on structureless files and power
on planted ones, with methods_bench.py's generators.

    discrete_bench.py [--files N] QUORVANE_BINARY

calibration  the share of structureless files with at least one backbone
             tie at .05 (N files each, default 100): methods_bench.py's
             classrooms (28 pupils, 25 informants, groups of unequal size)
             and its schools of 6 such classrooms whose reports now and then
             cross into the next class; per model and correction.
power        methods_bench.py's planted classes (one class of 30, and a
             school of 10 classes of 30), noise 0.1, 0.2 and 0.3, 3 seeds:
             the mean number of backbone ties, of true ones (both persons in
             one planted group) and the false-discovery proportion over all
             the ties of the seeds; per model and correction.
Every file comes from random.Random(seed): the same binary prints the same
figures every time.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import methods_bench  # noqa: E402

CORRECTIONS = ("bh", "dbh", "holm")
MODELS = ("sdsm", "fixedrow")


def backbone_ties(folder, base, correction, model):
    """The backbone ties of a run's pairs table, each pair once."""
    tag = methods_bench.tag_of(correction, model)
    ties = set()
    with open(os.path.join(folder, base + "_PAIRS_" + tag + ".csv"), encoding="latin-1") as f:
        header = next(f).rstrip("\r\n").split(",")
        at = header.index("backbone")
        for line in f:
            fields = line.rstrip("\r\n").split(",")
            if fields[at] == "1":
                ties.add(tuple(sorted(fields[:2])))
    return ties


def run_all(binary, folder, files):
    for model in MODELS:
        for correction in CORRECTIONS:
            methods_bench.run(binary, folder, files, ["--null-samples", "0", "--model", model,
                                                      "--correction", correction])


def calibration(binary, folder, count):
    shapes = [("classrooms", lambda seed: methods_bench.structureless_classroom(seed)),
              ("schools crossing", lambda seed: methods_bench.structureless_school(seed, 6, 0.1))]
    print("| structureless files with a backbone tie, .05 | " +
          " | ".join("%s %s" % (m, c) for m in MODELS for c in CORRECTIONS) + " |")
    print("|---|" + "---:|" * (len(MODELS) * len(CORRECTIONS)))
    for name, make in shapes:
        files = []
        for seed in range(1, count + 1):
            base = "null%d" % seed
            with open(os.path.join(folder, base + ".dat"), "w", newline="") as f:
                f.write(make(seed))
            files.append(base + ".dat")
        run_all(binary, folder, files)
        cells = []
        for model in MODELS:
            for correction in CORRECTIONS:
                tied = sum(1 for k in range(1, count + 1)
                           if backbone_ties(folder, "null%d" % k, correction, model))
                cells.append("%d %%" % round(100.0 * tied / count))
        print("| %s | %s |" % (name, " | ".join(cells)))
        for path in os.listdir(folder):
            os.remove(os.path.join(folder, path))


def power(binary, folder):
    print("| planted, noise: ties (true) and false-discovery proportion | model | " +
          " | ".join(CORRECTIONS) + " |")
    print("|---|---|" + "---:|" * len(CORRECTIONS))
    for classes in (1, 10):
        for noise in (0.1, 0.2, 0.3):
            found = {}
            for seed in (1, 2, 3):
                base = "planted%d" % seed
                text, truth = methods_bench.planted_classes(seed, classes, 30, noise)
                with open(os.path.join(folder, base + ".dat"), "w", newline="") as f:
                    f.write(text)
                run_all(binary, folder, [base + ".dat"])
                for model in MODELS:
                    for correction in CORRECTIONS:
                        ties = backbone_ties(folder, base, correction, model)
                        true = sum(1 for a, b in ties if truth.get(a) == truth.get(b))
                        total, right = found.get((model, correction), (0, 0))
                        found[(model, correction)] = (total + len(ties), right + true)
                for path in os.listdir(folder):
                    os.remove(os.path.join(folder, path))
            for model in MODELS:
                cells = []
                for correction in CORRECTIONS:
                    total, right = found[(model, correction)]
                    fdp = (total - right) / total if total else 0.0
                    cells.append("%.1f (%.1f), %.3f" % (total / 3.0, right / 3.0, fdp))
                print("| %s, noise %.1f | %s | %s |" % (
                    "one class of 30" if classes == 1 else "10 classes of 30", noise, model,
                    " | ".join(cells)))


def main(argv):
    count = 100
    if len(argv) > 2 and argv[1] == "--files":
        count = int(argv[2])
        argv = [argv[0]] + argv[3:]
    binary = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as folder:
        calibration(binary, folder, count)
        print()
        power(binary, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
