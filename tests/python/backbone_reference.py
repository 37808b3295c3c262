#!/usr/bin/python3
"""Independent figures for the backbone tests, from scipy, numpy, networkx
and scikit-learn.

    backbone_reference.py COMMAND INPUT_FILE

Each command reads the file the C++ test wrote and prints "key value"
lines. A missing Python module prints "missing MODULE" and exits with 3,
so that the test reports itself skipped.

tails        lines "n gi gj c p": p against scipy.stats.hypergeom.sf(c - 1,
             n, gi, gj) and against the exact rational tail from math.comb.
corrections  first line "total", then one p per line: BH q-values and Holm
             values over all total tests (the missing ones p = 1), by numpy;
             prints the largest relative difference from the values given
             as "p q holm" lines.
groups       first line "persons" or "persons resolution", then "i j w" tie
             lines and "slot group" lines after a "partition" line: networkx
             modularity of the given partition and the best of 10 seeded
             louvain_communities runs, at that resolution (default 1).
ari          "label_a label_b" per person: adjusted Rand index (sklearn).
chisquare    lines "x df p": the largest relative difference of p from
             scipy.stats.chi2.sf(x, df).
"""

import sys
from fractions import Fraction
from math import comb
from reference_common import need


def relative(a, b):
    if a == b:
        return 0.0
    return abs(a - b) / max(abs(a), abs(b))


def exact_tail(n, gi, gj, c):
    hi = min(gi, gj)
    top = sum(comb(gi, x) * comb(n - gi, gj - x) for x in range(max(c, 0), hi + 1))
    return float(Fraction(top, comb(n, gj)))


def tails(lines):
    stats = need("scipy.stats")
    worst_scipy = 0.0
    worst_exact = 0.0
    smallest = 1.0
    for line in lines:
        n, gi, gj, c = (int(w) for w in line.split()[:4])
        p = float(line.split()[4])
        reference = float(stats.hypergeom.sf(c - 1, n, gi, gj))
        exact = exact_tail(n, gi, gj, c)
        worst_scipy = max(worst_scipy, relative(p, reference))
        worst_exact = max(worst_exact, relative(p, exact))
        smallest = min(smallest, exact) if exact > 0 else smallest
    print("scipy %.6e" % worst_scipy)
    print("exact %.6e" % worst_exact)
    print("smallest %.6e" % smallest)


def corrections(lines):
    np = need("numpy")
    total = int(lines[0])
    rows = [tuple(float(w) for w in line.split()) for line in lines[1:]]
    listed = np.array([r[0] for r in rows])
    p = np.concatenate([listed, np.ones(total - len(rows))])
    m = len(p)
    order = np.argsort(p, kind="stable")
    ranked = p[order]
    ranks = np.arange(1, m + 1)
    bh_sorted = np.minimum.accumulate((ranked * m / ranks)[::-1])[::-1]
    bh = np.empty(m)
    bh[order] = np.minimum(bh_sorted, 1.0)
    holm_sorted = np.maximum.accumulate(np.minimum(ranked * (m - ranks + 1), 1.0))
    holm = np.empty(m)
    holm[order] = holm_sorted
    worst_q = max((relative(r[1], bh[k]) for k, r in enumerate(rows)), default=0.0)
    worst_holm = max((relative(r[2], holm[k]) for k, r in enumerate(rows)), default=0.0)
    print("q %.6e" % worst_q)
    print("holm %.6e" % worst_holm)
    print("significant %d" % int((bh <= 0.05).sum()))


def groups(lines):
    nx = need("networkx")
    community = need("networkx.algorithms.community")
    graph = nx.Graph()
    cut = lines.index("partition")
    head = lines[0].split()
    resolution = float(head[1]) if len(head) > 1 else 1.0
    for line in lines[1:cut]:
        i, j, w = (int(x) for x in line.split())
        graph.add_edge(i, j, weight=w)
    ours = {}
    for line in lines[cut + 1:]:
        slot, group = (int(x) for x in line.split())
        if slot in graph:
            ours.setdefault(group, set()).add(slot)
    ours_q = community.modularity(graph, list(ours.values()), weight="weight",
                                  resolution=resolution)
    seeds = [community.modularity(graph, community.louvain_communities(
        graph, weight="weight", resolution=resolution, seed=seed), weight="weight",
        resolution=resolution)
        for seed in range(10)]
    print("ours %.17g" % ours_q)
    print("best %.17g" % max(seeds))
    print("worst %.17g" % min(seeds))
    print("disconnected %d" % sum(1 for members in ours.values()
                                  if not nx.is_connected(graph.subgraph(members))))


def ari(lines):
    metrics = need("sklearn.metrics")
    a = [line.split()[0] for line in lines]
    b = [line.split()[1] for line in lines]
    print("ari %.17g" % metrics.adjusted_rand_score(a, b))


def chisquare(lines):
    stats = need("scipy.stats")
    worst = 0.0
    for line in lines:
        x, df, p = line.split()
        worst = max(worst, relative(float(p), float(stats.chi2.sf(float(x), int(df)))))
    print("worst %.6e" % worst)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: backbone_reference.py COMMAND INPUT_FILE\n")
        return 2
    with open(argv[2]) as f:
        lines = [line.strip() for line in f if line.strip()]
    {"tails": tails, "corrections": corrections, "groups": groups, "ari": ari,
     "chisquare": chisquare}[argv[1]](lines)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
