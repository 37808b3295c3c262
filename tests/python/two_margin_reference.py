#!/usr/bin/python3
"""Independent figures for the two-margin null model: a separate fit of the
stochastic degree sequence model with numpy, the Poisson-binomial tails by
numpy convolution, and exact tails in rational arithmetic (binomial sums
of each kind of trials, then their convolution).

    two_margin_reference.py COMMAND INPUT_FILE

A missing Python module prints "missing MODULE" and exits with 3, so that
the test reports itself skipped.

model   lines "persons N", then "group CLASS slot slot ..." per group, then
        "cell slot group p" (the fitted probabilities to check, group
        0-based) and "pair i j c p" (the pair tests to check). A person may be
        in the groups of the classes whose groups name them, and has a row of
        the fit in each such class, whose margin is the number of that
        class's groups naming them. The cells the margins force are found by
        networkx's strongly connected components of the observed incidence
        of the rows (a cell on no cycle of the graph with an arc group -> row
        per 1 and row -> group per allowed 0 is fixed at its value); the rest
        is fitted by the Gauss-Seidel fixed point
        x_r = g_r / sum_k y_k / (1 + x_r y_k),
        y_k = s_k / sum_r x_r / (1 + x_r y_k) until every margin is met
        within 1e-13. Each pair's count is the convolution of its Bernoulli
        trials p_ik p_jk over the groups both may be in. Prints the largest
        relative differences ("cells", "pairs"), the largest margin error of
        the reference fit ("margins") and the smallest p ("smallest").
tails   blocks "case LARGEST", "kind p q count" lines (count trials of
        chances p and q) and "ours c tail" lines: P(X >= c) in exact
        rational arithmetic from the given p and q.
        Prints the largest relative difference ("tails") and the smallest
        exact tail ("smallest").
"""

import sys
from reference_common import need


def relative(a, b):
    if a == b:
        return 0.0
    return abs(a - b) / max(abs(a), abs(b))


def fit(np, persons, groups):
    """The probability of every person in every group, (persons + 1) x
    len(groups), row 0 unused: each person's row of the group's class; the
    allowed cells; and the largest margin error of the rows and groups."""
    classes = {}
    for c, members in groups:
        for i in members:
            classes.setdefault(i, set()).add(c)
    rows = [(i, c) for i in sorted(classes) for c in sorted(classes[i])]
    row_of = {key: r for r, key in enumerate(rows)}
    p_rows, error = fit_rows(np, rows, groups)
    p = np.zeros((persons + 1, len(groups)))
    allowed = np.zeros((persons + 1, len(groups)), dtype=bool)
    for k, (c, _) in enumerate(groups):
        for i, mine in classes.items():
            if c in mine:
                allowed[i, k] = True
                p[i, k] = p_rows[row_of[(i, c)], k]
    return p, allowed, error


def fit_rows(np, rows, groups):
    """The fit on the rows (person, class): a row may be in its class's
    groups only."""
    n = len(rows)
    m = len(groups)
    b = np.zeros((n, m))
    allowed = np.zeros((n, m), dtype=bool)
    for r, (i, c) in enumerate(rows):
        for k, (gc, members) in enumerate(groups):
            if gc == c:
                allowed[r, k] = True
                b[r, k] = 1.0 if i in members else 0.0
    # A cell is forced when no matrix with the same margins and allowed
    # cells differs there: when it lies on no cycle of the graph with an arc
    # group -> row for every 1 and row -> group for every allowed 0.
    nx = need("networkx")
    graph = nx.DiGraph()
    graph.add_nodes_from(range(n + m))
    for i in range(n):
        for k in range(m):
            if allowed[i, k]:
                if b[i, k]:
                    graph.add_edge(n + k, i)
                else:
                    graph.add_edge(i, n + k)
    component = {}
    for number, nodes in enumerate(nx.strongly_connected_components(graph)):
        for v in nodes:
            component[v] = number
    p = np.zeros((n, m))
    open_ = allowed.copy()
    for i in range(n):
        for k in range(m):
            if allowed[i, k] and component[i] != component[n + k]:
                p[i, k] = b[i, k]
                open_[i, k] = False
    row_left = b.sum(axis=1) - (p * ~open_).sum(axis=1)
    col_left = b.sum(axis=0) - (p * ~open_).sum(axis=0)
    free_rows = open_.any(axis=1)
    cols = open_.any(axis=0)
    x = np.where(free_rows, 1.0, 0.0)
    y = np.where(cols, 1.0, 0.0)
    mask = open_.astype(float)
    for _ in range(2000000):
        d = 1.0 + np.outer(x, y)
        denominator = (mask * (y[None, :] / d)).sum(axis=1)
        x = np.where(free_rows, row_left / np.where(free_rows, denominator, 1.0), 0.0)
        d = 1.0 + np.outer(x, y)
        denominator = (mask * (x[:, None] / d)).sum(axis=0)
        y = np.where(cols, col_left / np.where(cols, denominator, 1.0), 0.0)
        xy = np.outer(x, y)
        fitted = mask * xy / (1.0 + xy)
        worst = max(np.abs(fitted.sum(axis=1) - row_left).max(),
                    np.abs(fitted.sum(axis=0) - col_left).max())
        if worst < 1e-13:
            break
    xy = np.outer(x, y)
    p = np.where(open_, xy / (1.0 + xy), p)
    error = max(np.abs(p.sum(axis=1) - b.sum(axis=1)).max(),
                np.abs(p.sum(axis=0) - b.sum(axis=0)).max())
    return p, error


def model(lines):
    np = need("numpy")
    persons = 0
    groups = []
    cells = []
    pairs = []
    for line in lines:
        words = line.split()
        if words[0] == "persons":
            persons = int(words[1])
        elif words[0] == "group":
            groups.append((int(words[1]), [int(w) for w in words[2:]]))
        elif words[0] == "cell":
            cells.append((int(words[1]), int(words[2]), float(words[3])))
        elif words[0] == "pair":
            pairs.append((int(words[1]), int(words[2]), int(words[3]), float(words[4])))
    p, allowed, error = fit(np, persons, groups)
    worst_cell = max((relative(v, p[i, k]) for i, k, v in cells), default=0.0)
    # Every allowed cell must be checked, and no forbidden one given.
    listed = {(i, k) for i, k, _ in cells}
    expected = {(i, k) for i in range(1, persons + 1) for k in range(len(groups)) if allowed[i, k]}
    if listed != expected:
        print("cells-listed %d" % len(listed ^ expected))
    worst_pair = 0.0
    smallest = 1.0
    for i, j, c, ours in pairs:
        both = allowed[i] & allowed[j]
        pmf = np.array([1.0])
        for k in np.nonzero(both)[0]:
            success = p[i, k] * p[j, k]
            failure = (1.0 - p[i, k]) + p[i, k] * (1.0 - p[j, k])
            pmf = np.convolve(pmf, [failure, success])
        tail = float(pmf[c:].sum())
        worst_pair = max(worst_pair, relative(ours, tail))
        smallest = min(smallest, tail)
    print("cells %.6e" % worst_cell)
    print("pairs %.6e" % worst_pair)
    print("margins %.6e" % error)
    print("smallest %.6e" % smallest)
    print("count %d" % len(pairs))


# Exact dyadic rationals n / 2^e as (n, e): every double is one, and sums and
# products of them stay so without the greatest common divisors of Fraction,
# which a million trials (numbers of millions of bits) would make too slow.
def dyadic(value):
    n, d = float(value).as_integer_ratio()
    return (n, d.bit_length() - 1)


def dyadic_add(a, b):
    e = max(a[1], b[1])
    return ((a[0] << (e - a[1])) + (b[0] << (e - b[1])), e)


def dyadic_mul(a, b):
    return (a[0] * b[0], a[1] + b[1])


def dyadic_power(a, k):
    return (a[0] ** k, a[1] * k)


def dyadic_float(a):
    return a[0] / (1 << a[1])  # int / int rounds correctly at any size


ZERO = (0, 0)


def kind_count(p, q, count, largest):
    """The capped count of `count` trials p, q: P(X = j) for j < largest and
    P(X >= largest) last, with the given p and q (p + q need not be 1)."""
    from math import comb

    (a, ea), (b, eb) = p, q
    mass = [ZERO] * (largest + 1)
    below = ZERO
    last = min(count, largest - 1)
    # One power of millions of bits, shared by every term: C(count, j) a^j
    # b^(count - j) = b^(count - last) * C(count, j) a^j b^(last - j).
    shared = b ** (count - last)
    for j in range(last + 1):
        term = (shared * (comb(count, j) * a ** j * b ** (last - j)), ea * j + eb * (count - j))
        mass[j] = term
        below = dyadic_add(below, term)
    whole = dyadic_power(dyadic_add(p, q), count)
    e = max(whole[1], below[1])
    mass[largest] = ((whole[0] << (e - whole[1])) - (below[0] << (e - below[1])), e)
    return mass


def capped_sum(one, other, largest):
    total = [ZERO] * (largest + 1)
    for a, x in enumerate(one):
        if x[0] == 0:
            continue
        for b, y in enumerate(other):
            if y[0] != 0:
                s = min(a + b, largest)
                total[s] = dyadic_add(total[s], dyadic_mul(x, y))
    return total


def exact_tails(kinds, largest):
    if largest == 0:
        return [1.0]
    mass = [ZERO] * (largest + 1)
    mass[0] = (1, 0)
    for p, q, count in kinds:
        mass = capped_sum(mass, kind_count(p, q, count, largest), largest)
    tails = [0.0] * (largest + 1)
    running = ZERO
    for c in range(largest, -1, -1):
        running = dyadic_add(running, mass[c])
        tails[c] = dyadic_float(running)
    return tails


def tails(lines):
    worst = 0.0
    smallest = 1.0
    largest = 0
    kinds = []
    ours = []

    def finish():
        nonlocal worst, smallest
        if not ours:
            return
        exact = exact_tails(kinds, largest)
        for c, value in ours:
            reference = exact[c]
            worst = max(worst, relative(value, reference))
            if reference > 0:
                smallest = min(smallest, reference)

    for line in lines:
        words = line.split()
        if words[0] == "case":
            finish()
            largest = int(words[1])
            kinds = []
            ours = []
        elif words[0] == "kind":
            kinds.append((dyadic(words[1]), dyadic(words[2]), int(words[3])))
        elif words[0] == "ours":
            ours.append((int(words[1]), float(words[2])))
    finish()
    print("tails %.6e" % worst)
    print("smallest %.6e" % smallest)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: two_margin_reference.py COMMAND INPUT_FILE\n")
        return 2
    with open(argv[2]) as f:
        lines = [line.strip() for line in f if line.strip()]
    {"model": model, "tails": tails}[argv[1]](lines)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
