#!/usr/bin/python3
"""How close the peer groups come to the best modularity networkx finds,
and whether every group is connected, on the backbones of seeded one-class
files.

    communities_bench.py QUORVANE_BINARY [QUORVANE_BINARY ...]

The files: methods_bench.py's planted classes (one class of 30, noise 0.1,
0.2 and 0.3) and generate_sample.py's planted and random files of 60 and
120 persons, and its structureless classrooms (seeds 1 to 20), seeds 1 to
10; each run with --null-samples 0 under both models at the levels 5, 2 and
1, with BH and uncorrected. For every backbone with a tie, Q of
the groups (from the persons table, on the backbone ties weighted by c',
counted here from the data file) against the best of networkx's Louvain
with seeds 0 to 9; per binary: the backbones, how many are below 0.99 of
that best, the smallest ratio, and the groups that are not connected.
"""

import itertools
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import methods_bench  # noqa: E402

LEVELS = (("5", "05E"), ("2", "02E"), ("1", "01E"))


def files(folder):
    made = []
    for seed in range(1, 11):
        for noise in (0.1, 0.2, 0.3):
            base = "planted%d_%d" % (seed, round(10 * noise))
            text, _ = methods_bench.planted_classes(seed, 1, 30, noise)
            with open(os.path.join(folder, base + ".dat"), "w", newline="") as f:
                f.write(text)
            made.append(base)
        for seed2 in (seed, seed + 10):
            base = "structureless%d" % seed2
            with open(os.path.join(folder, base + ".dat"), "w", newline="") as f:
                f.write(methods_bench.structureless_classroom(seed2))
            made.append(base)
        for mode in ("planted", "random"):
            for persons in (60, 120):
                base = "%s%d_%d" % (mode, persons, seed)
                subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__),
                                                             "generate_sample.py"),
                                "--mode", mode, str(persons), str(seed),
                                os.path.join(folder, base + ".dat")], check=True)
                made.append(base)
    return made


def runs():
    """(model, level, suffix, correction) of every run of a file."""
    return [(model, level, suffix, correction) for model in ("sdsm", "fixedrow")
            for level, suffix in LEVELS for correction in ("bh", "none")]


def together(path):
    counts = {}
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").splitlines():
            words = raw.split()
            if len(words) < 2 or words[0] in ("T", "I") or words[0].startswith("#"):
                continue
            for a, b in itertools.combinations(sorted(set(words[1:])), 2):
                counts[(a, b)] = counts.get((a, b), 0) + 1
    return counts


def measure(binary, folder, bases):
    import networkx as nx
    from networkx.algorithms import community
    backbones = below = disconnected = 0
    worst = 1.0
    for base in bases:
        c = together(os.path.join(folder, base + ".dat"))
        for model, level, suffix, correction in runs():
            subprocess.run([binary, "--quiet", "--no-sync", "--no-matrices", "--tables",
                            "--null-samples", "0", "--model", model, "--level", level,
                            "--correction", correction, base + ".dat"], cwd=folder,
                           check=True)
            tag = (suffix + ("-none" if correction == "none" else "") +
                   ("-fixedrow" if model == "fixedrow" else ""))
            graph = nx.Graph()
            with open(os.path.join(folder, base + "_PAIRS_" + tag + ".csv"),
                      encoding="latin-1") as f:
                header = next(f).rstrip("\r\n").split(",")
                at = header.index("backbone")
                for line in f:
                    fields = line.rstrip("\r\n").split(",")
                    if fields[at] == "1":
                        a, b = sorted(fields[:2])
                        graph.add_edge(a, b, weight=c[(a, b)])
            if graph.number_of_edges() == 0:
                continue
            groups = {}
            with open(os.path.join(folder, base + "_PERSONS_" + tag + ".csv"),
                      encoding="latin-1") as f:
                next(f)
                for line in f:
                    fields = line.rstrip("\r\n").split(",")
                    if fields[4] != "0":
                        groups.setdefault(fields[4], set()).add(fields[1])
            ours = community.modularity(graph, list(groups.values()), weight="weight")
            best = max(community.modularity(graph, community.louvain_communities(
                graph, weight="weight", seed=seed), weight="weight") for seed in range(10))
            backbones += 1
            if best > 0:
                worst = min(worst, ours / best)
            below += ours < best - 0.01 * abs(best)
            disconnected += sum(1 for members in groups.values()
                                if not nx.is_connected(graph.subgraph(members)))
    return backbones, below, worst, disconnected


def main(argv):
    with tempfile.TemporaryDirectory() as folder:
        bases = files(folder)
        print("| binary | backbones | below 0.99 of networkx's best | smallest ratio | "
              "groups not connected |")
        print("|---|---:|---:|---:|---:|")
        for binary in argv[1:]:
            backbones, below, worst, disconnected = measure(os.path.abspath(binary), folder,
                                                            bases)
            print("| %s | %d | %d | %.4f | %d |" % (binary, backbones, below, worst,
                                                    disconnected))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
