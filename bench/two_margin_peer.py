#!/usr/bin/python3
"""An independent implementation of the two-margin pair test, for timing
quorvane's `--tables --null-samples 0` against, and for checking its
p-values.

    two_margin_peer.py DATA_FILE [OUTPUT_CSV] [--compare PAIRS_CSV]

Reads the data file (T starts a class, G a group record of member names,
every other line is left out), and for every pair of persons named together
in at least one group computes the exact p-value of the stochastic degree
sequence model: person i is in group k of their class with chance
p_ik = x_i y_k / (1 + x_i y_k), x and y fitted so that every person's
expected groups and every group's expected members equal the observed ones
(persons of the same degree, groups of the same size share a parameter;
a row or group that must be full or empty is fixed first), and the pair's
co-occurrence is a sum of independent trials p_ik p_jk over the groups both
may be in, so p = P(X >= c) by convolving one binomial per group size
(scipy.stats.binom) capped at the largest c of the pairs that share the
two persons' degrees. Pairs are counted with a sparse product (scipy).

Writes "x,y,together,exact_p" rows (persons by name) to OUTPUT_CSV when
given; with --compare, reads quorvane's pairs table and prints the largest
relative difference of the p-values of the pairs both list (p >= 1e-300).
Prints the time of each step. numpy and scipy from Debian's packages
(python3-numpy, python3-scipy), run with /usr/bin/python3.
"""

import sys
import time

import numpy as np
from scipy import sparse
from scipy.stats import binom


def read_groups(path):
    names = {}
    order = []
    groups = []  # (class, [person indices])
    cls = 0
    with open(path, "rb") as f:
        for raw in f:
            words = raw.decode("latin-1").split()
            if not words:
                continue
            if words[0] == "T":
                cls += 1
            elif words[0] == "G" and len(words) > 1:
                members = []
                for w in words[1:]:
                    if w not in names:
                        names[w] = len(order)
                        order.append(w)
                    members.append(names[w])
                groups.append((cls, sorted(set(members))))
    return order, groups


def fit_class(degrees, degree_count, sizes, size_count):
    """p[t, u] for the degree types t (each degree_count[t] persons) and
    the size types u (size_count[u] groups) of one class."""
    persons = degree_count.sum()
    group_total = size_count.sum()
    p = np.zeros((len(degrees), len(sizes)))
    open_row = np.ones(len(degrees), bool)
    open_col = np.ones(len(sizes), bool)
    row_left = degrees.astype(float)
    col_left = sizes.astype(float)
    # Full rows and groups take every cell; their cells leave the margins.
    for t in np.nonzero(degrees == group_total)[0]:
        p[t, :] = 1.0
        open_row[t] = False
        col_left -= degree_count[t]
    for u in np.nonzero(sizes == persons)[0]:
        p[:, u] = 1.0
        open_col[u] = False
        row_left -= size_count[u] * open_row
    rows = np.nonzero(open_row & (row_left > 0))[0]
    cols = np.nonzero(open_col & (col_left > 0))[0]
    if len(rows) == 0 or len(cols) == 0:
        return p
    g = row_left[rows]
    s = col_left[cols]
    m = degree_count[rows].astype(float)
    w = size_count[cols].astype(float)
    x = g / g.sum() * np.sqrt(g.sum())
    y = np.ones(len(cols))
    for _ in range(200000):
        xy = np.outer(x, y)
        x = g / ((w * y / (1.0 + xy)).sum(axis=1))
        xy = np.outer(x, y)
        y = s / ((m[:, None] * x[:, None] / (1.0 + xy)).sum(axis=0))
        xy = np.outer(x, y)
        q = xy / (1.0 + xy)
        if np.max(np.abs((q * w).sum(axis=1) - g) / g) < 1e-14:
            break
    xy = np.outer(x, y)
    p[np.ix_(rows, cols)] = xy / (1.0 + xy)
    return p


def capped_binomial(n, p, top):
    counts = np.arange(top)
    out = np.empty(top + 1)
    out[:top] = binom.pmf(counts, n, p)
    out[top] = binom.sf(top - 1, n, p)
    return out


def capped_product(a, b, top):
    full = np.convolve(a, b)
    out = full[: top + 1].copy()
    out[top] = full[top:].sum()
    return out


def main():
    args = sys.argv[1:]
    compare = None
    if "--compare" in args:
        k = args.index("--compare")
        compare = args[k + 1]
        del args[k : k + 2]
    if not args:
        sys.exit(__doc__)
    clock = time.perf_counter()
    names, groups = read_groups(args[0])
    persons = len(names)
    classes = sorted({c for c, _ in groups})
    print("read: %d persons, %d groups, %.2f s" % (persons, len(groups), time.perf_counter() - clock))

    clock = time.perf_counter()
    rows_i = np.concatenate([np.array(m, dtype=np.int64) for _, m in groups])
    cols_k = np.repeat(np.arange(len(groups)), [len(m) for _, m in groups])
    incidence = sparse.csr_matrix((np.ones(len(rows_i)), (rows_i, cols_k)), shape=(persons, len(groups)))
    together = sparse.triu(incidence @ incidence.T, k=1).tocoo()
    pi, pj, pc = together.row, together.col, together.data.astype(np.int64)
    print("pairs: %d, %.2f s" % (len(pc), time.perf_counter() - clock))

    clock = time.perf_counter()
    group_class = np.array([c for c, _ in groups])
    group_size = np.array([len(m) for _, m in groups])
    # Per class: each person's degree there (0: not of the class), the size
    # types and each degree type's chances in them.
    chances = {}  # class -> (size types, counts, {degree: row of p})
    degree_of = np.zeros((len(classes), persons), dtype=np.int64)
    for ci, c in enumerate(classes):
        in_class = group_class == c
        degree_of[ci] = np.asarray(incidence[:, in_class].sum(axis=1)).ravel().astype(np.int64)
        sizes, size_count = np.unique(group_size[in_class], return_counts=True)
        named = degree_of[ci][degree_of[ci] > 0]
        degrees, degree_count = np.unique(named, return_counts=True)
        p = fit_class(degrees, degree_count, sizes, size_count)
        chances[ci] = (sizes, size_count, {int(d): p[t] for t, d in enumerate(degrees)})
    print("fit: %.2f s" % (time.perf_counter() - clock))

    clock = time.perf_counter()
    # A person's profile: their degree in every class; pairs of the same two
    # profiles share one distribution.
    profile_of, profile_index = np.unique(degree_of.T, axis=0, return_inverse=True)
    profile_index = profile_index.ravel()
    a = profile_index[pi]
    b = profile_index[pj]
    one = np.minimum(a, b)
    other = np.maximum(a, b)
    key = one.astype(np.int64) * len(profile_of) + other
    keys, key_index = np.unique(key, return_inverse=True)
    largest = np.zeros(len(keys), dtype=np.int64)
    np.maximum.at(largest, key_index, pc)
    pvalue = np.empty(len(pc))
    tails = []
    for r, k in enumerate(keys):
        top = int(largest[r])
        u, v = profile_of[k // len(profile_of)], profile_of[k % len(profile_of)]
        dist = np.zeros(top + 1)
        dist[0] = 1.0
        for ci in range(len(classes)):
            if u[ci] == 0 or v[ci] == 0:
                continue
            sizes, size_count, rows = chances[ci]
            both = rows[int(u[ci])] * rows[int(v[ci])]
            for t in range(len(sizes)):
                if both[t] > 0.0:
                    dist = capped_product(dist, capped_binomial(int(size_count[t]), both[t], top), top)
        tails.append(np.cumsum(dist[::-1])[::-1])
    for n in range(len(pc)):
        pvalue[n] = min(1.0, tails[key_index[n]][pc[n]])
    print("tails: %d profile pairs, %.2f s" % (len(keys), time.perf_counter() - clock))

    if len(args) > 1:
        with open(args[1], "w") as out:
            out.write("x,y,together,exact_p\n")
            for n in range(len(pc)):
                out.write("%s,%s,%d,%.17g\n" % (names[pi[n]], names[pj[n]], pc[n], pvalue[n]))
    if compare:
        import csv
        mine = {}
        for n in range(len(pc)):
            mine[(names[pi[n]], names[pj[n]])] = pvalue[n]
        worst = 0.0
        met = 0
        with open(compare, newline="", encoding="latin-1") as f:
            for row in csv.DictReader(f):
                key = (row["x"], row["y"])
                if key not in mine:
                    continue
                theirs = float(row["exact_p"])
                ours = mine[key]
                met += 1
                if theirs >= 1e-300 or ours >= 1e-300:
                    worst = max(worst, abs(theirs - ours) / max(theirs, ours))
        print("compared %d pairs: largest relative difference %.3g" % (met, worst))


if __name__ == "__main__":
    main()
