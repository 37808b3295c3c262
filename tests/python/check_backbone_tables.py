#!/usr/bin/python3
"""Check the backbone columns and files of one command-line run against an
analysis made here from the data file, with scipy, numpy and networkx.

    check_backbone_tables.py DATA_FILE FOLDER BASE SUFFIX LEVEL CORRECTION MODEL

DATA_FILE is a plain data file (comments start a line with "#"; "T" and "I"
records take one word, a "T" record starts a class; every other line is one
group: its first word the kind word, the rest its members). FOLDER holds
the run's result files, BASE is its base name, SUFFIX its level and
criterion ("05E"), LEVEL the level as a number, CORRECTION bh, holm,
none or dbh (the discrete procedure: each test's attainable p-values made
here from its own null distribution), MODEL sdsm or fixedrow. The p-values are made here: fixedrow by
scipy's hypergeometric tail over the groups of the classes both persons may
be in; sdsm by two_margin_reference.py's numpy fit and convolution. The
family is the pairs of persons who share a class. Prints one line per
failed check and exits 1 if any failed; exits 3 when a module is missing.
"""

import itertools
import os
import sys
from reference_common import need, text_cells

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def close(a, b, relative):
    return a == b or abs(a - b) <= relative * max(abs(a), abs(b))


def read_groups(path):
    """The groups that name someone, each as (class, set of names); the
    records before the first T are class 0, each T starts the next."""
    groups = []
    klass = 0
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").split("\r\n"):
            words = raw.split()
            if words and words[0] == "T":
                klass += 1
            if not words or words[0].startswith("#") or words[0] in ("T", "I"):
                continue
            if len(words) > 1:
                groups.append((klass, set(words[1:])))
    return groups


def sdsm_p_values(groups, keys, together):
    """The two-margin model's p-values of the pairs `keys`, from the
    reference's own fit and convolution."""
    np = need("numpy")
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    reference = need("two_margin_reference")
    names = sorted({name for _, members in groups for name in members})
    slot = {name: i + 1 for i, name in enumerate(names)}
    p, allowed, error = reference.fit(np, len(names),
                                      [(c, [slot[m] for m in members]) for c, members in groups])
    check(error < 1e-11, "reference fit margins %r" % error)
    values = []
    for a, b in keys:
        i, j = slot[a], slot[b]
        pmf = np.array([1.0])
        for k in np.nonzero(allowed[i] & allowed[j])[0]:
            success = p[i, k] * p[j, k]
            pmf = np.convolve(pmf, [(1.0 - p[i, k]) + p[i, k] * (1.0 - p[j, k]), success])
        values.append(float(pmf[together[(a, b)]:].sum()))
    return values


def null_tails(groups, classes, model, pairs):
    """Each pair's attainable p-values: P(X >= c) for every c its null
    distribution can reach (fixedrow: scipy's hypergeometric over the
    groups of the shared classes; sdsm: the reference fit's Poisson-binomial
    by numpy convolution), as a sorted numpy array per pair."""
    np = need("numpy")
    stats = need("scipy.stats")
    if model == "sdsm":
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        reference = need("two_margin_reference")
        names = sorted(classes)
        slot = {name: i + 1 for i, name in enumerate(names)}
        fitted, allowed, _ = reference.fit(np, len(names), [(c, [slot[m] for m in members])
                                                            for c, members in groups])
    tails = {}
    for a, b in pairs:
        if model == "sdsm":
            i, j = slot[a], slot[b]
            pmf = np.array([1.0])
            for k in np.nonzero(allowed[i] & allowed[j])[0]:
                pmf = np.convolve(pmf, [(1.0 - fitted[i, k]) + fitted[i, k] * (1.0 - fitted[j, k]),
                                        fitted[i, k] * fitted[j, k]])
            values = np.cumsum(pmf[::-1])[::-1]
        else:
            shared = classes[a] & classes[b]
            within = [members for c, members in groups if c in shared]
            n = len(within)
            gi = sum(1 for m in within if a in m)
            gj = sum(1 for m in within if b in m)
            values = stats.hypergeom.sf(np.arange(-1, min(gi, gj)), n, gi, gj)
        tails[(a, b)] = np.sort(np.minimum(values, 1.0))
    return tails


def discrete_q(p, tails):
    """Heyse's discrete BH q-values of the listed p-values p (the other
    tests of the family have p = 1): F(t) = the sum over every test of its
    largest attainable p-value at or below t, q_(k) = min over j >= k of
    min(1, F(p_(j)) / j), with j the last rank among tied p-values. A value
    within 1e-9 relative of t counts as at or below it (our p-values and
    scipy's differ in their last digits)."""
    np = need("numpy")
    p = np.array(p)
    everyone = list(tails.values())

    def F(t):
        total = 0.0
        for values in everyone:
            k = np.searchsorted(values, t * (1 + 1e-9), side="right")
            total += values[k - 1] if k > 0 else 0.0
        return total

    distinct = np.unique(p)
    ratio = {t: min(1.0, F(t) / np.count_nonzero(p <= t)) for t in distinct}
    q = {}
    running = 1.0
    for t in distinct[::-1]:
        running = min(running, ratio[t])
        q[t] = running
    return [q[v] for v in p]


def adjusted(p, total):
    """BH q-values and Holm values of the listed p, the other tests p = 1."""
    np = need("numpy")
    every = np.concatenate([np.array(p), np.ones(total - len(p))])
    order = np.argsort(every, kind="stable")
    ranked = every[order]
    ranks = np.arange(1, total + 1)
    bh = np.empty(total)
    bh[order] = np.minimum(np.minimum.accumulate((ranked * total / ranks)[::-1])[::-1], 1.0)
    holm = np.empty(total)
    holm[order] = np.maximum.accumulate(np.minimum(ranked * (total - ranks + 1), 1.0))
    return bh[: len(p)], holm[: len(p)]


def rating(value):
    if value >= 0.70 - 1e-12:
        return "nuclear"
    if value >= 0.30 - 1e-12:
        return "secondary"
    return "peripheral"


def main():
    data, folder, base, suffix, level, correction, model = sys.argv[1:8]
    # The analysis's files carry the correction when it is not the default.
    tag = suffix if correction == "bh" else suffix + "-" + correction
    if model != "sdsm":
        tag += "-" + model
    level = float(level)
    stats = need("scipy.stats")
    pandas = need("pandas")
    networkx = need("networkx")
    community = need("networkx.algorithms.community")

    groups = read_groups(data)
    classes = {}  # the classes of each name
    for c, group in groups:
        for name in group:
            classes.setdefault(name, set()).add(c)
    together = {}
    for _, group in groups:
        for a, b in itertools.combinations(sorted(group), 2):
            together[(a, b)] = together.get((a, b), 0) + 1

    def hypergeometric(a, b):
        """The fixed-row test within the classes both may be in."""
        shared = classes[a] & classes[b]
        within = [members for c, members in groups if c in shared]
        return float(stats.hypergeom.sf(together[(a, b)] - 1, len(within),
                                        sum(1 for m in within if a in m),
                                        sum(1 for m in within if b in m)))

    text = {"name": str, "x": str, "y": str, "centrality": str, "network_centrality": str,
            "members": str}
    people = text_cells(pandas.read_csv(os.path.join(folder, base + "_PERSONS_" + tag + ".csv"),
                                        dtype=text, keep_default_na=False, encoding="latin-1"))
    # The family: the pairs of persons who share a class.
    total = sum(1 for a, b in itertools.combinations(sorted(classes), 2) if classes[a] & classes[b])
    keys = sorted(together)
    if model == "sdsm":
        p = sdsm_p_values(groups, keys, together)
    else:
        p = [hypergeometric(*k) for k in keys]
    bh, holm = adjusted(p, total)
    if correction == "dbh":
        family = [(a, b) for a, b in itertools.combinations(sorted(classes), 2)
                  if classes[a] & classes[b]]
        dbh = discrete_q(p, null_tails(groups, classes, model, family))
    decisive = {"bh": bh, "holm": holm, "none": p, "dbh": dbh if correction == "dbh" else p}[correction]
    expected = {k: (p[i], bh[i], holm[i], decisive[i] <= level) for i, k in enumerate(keys)}
    ties = {k for k, v in expected.items() if v[3]}

    pairs = text_cells(pandas.read_csv(os.path.join(folder, base + "_PAIRS_" + tag + ".csv"),
                                       dtype=text, keep_default_na=False, encoding="latin-1"))
    check(list(pairs.columns[-4:]) == ["exact_p", "q_value", "holm_p", "backbone"],
          "pairs columns: %s" % list(pairs.columns))
    rows = 0
    for row in pairs.itertuples():
        key = tuple(sorted((row.x, row.y)))
        check(key in expected, "pair %s-%s never shared a group" % key)
        if key not in expected:
            continue
        rows += 1
        e_p, e_q, e_holm, e_tie = expected[key]
        check(close(row.exact_p, e_p, 1e-9),
              "%s-%s: p %r, reference %r" % (*key, row.exact_p, e_p))
        check(close(row.q_value, e_q, 1e-9), "%s-%s: q %r, numpy %r" % (*key, row.q_value, e_q))
        check(close(row.holm_p, e_holm, 1e-9),
              "%s-%s: holm %r, numpy %r" % (*key, row.holm_p, e_holm))
        check(bool(row.backbone) == e_tie, "%s-%s: backbone %d" % (*key, row.backbone))
    check(rows == 2 * len(expected), "pair rows %d, pairs sharing a group %d" % (rows, len(expected)))

    group_of = dict(zip(people.name, people.group))
    nominations = dict(zip(people.name, people.nominations))
    tied = {name for k in ties for name in k}
    for name, group in group_of.items():
        check((group > 0) == (name in tied), "%s: group %d, tied %s" % (name, group, name in tied))
    backbone = networkx.Graph()
    backbone.add_weighted_edges_from((a, b, together[(a, b)]) for a, b in ties)
    members = {}
    for name in people.name:
        if group_of[name] > 0:
            members.setdefault(group_of[name], []).append(name)
    q = 0.0
    if ties and not failures:  # only a partition of the tied persons has a modularity
        q = community.modularity(backbone, list(members.values()), weight="weight")

    table = text_cells(pandas.read_csv(os.path.join(folder, base + "_GROUPS_" + tag + ".csv"),
                                       dtype=text, keep_default_na=False, encoding="latin-1"))
    check(list(table.columns) == ["group", "size", "base", "centrality_value", "centrality",
                                  "members"], "groups columns: %s" % list(table.columns))
    check(list(table.group) == sorted(members), "group numbers %s" % list(table.group))
    firsts = [min(people.index[people.name == m[0]]) for _, m in sorted(members.items())]
    check(firsts == sorted(firsts), "groups are not numbered by their first person")
    bases = {}
    for k, names in members.items():
        counts = sorted((nominations[m] for m in names), reverse=True)
        bases[k] = (counts[0] + counts[1]) / 2 if len(counts) > 1 else counts[0]
    # A group lies within one class: its members' home class, the class among
    # a person's where their backbone ties weigh most (each tie counting for
    # every class its two persons share), on a tie the class first in the
    # ranking of classes by content (a class is its groups, each the sorted
    # places of its members in the byte order of the names, the groups
    # sorted; lists compared element by element). A group's centrality is
    # relative to the top base of its class.
    place = {name: i + 1 for i, name in enumerate(sorted(classes))}
    content = {}
    for c, group in groups:
        content.setdefault(c, []).append(sorted(place[m] for m in group))
    rank = {c: r for r, c in enumerate(sorted(content, key=lambda c: sorted(content[c])))}
    weight = {}
    for a, b in ties:
        for c in classes[a] & classes[b]:
            for name in (a, b):
                weight.setdefault(name, {}).setdefault(c, 0)
                weight[name][c] += together[(a, b)]
    home = {}
    heaviest = {}
    for name, by_class in weight.items():
        home[name] = min(by_class, key=lambda c: (-by_class[c], rank[c]))
        top = by_class[home[name]]
        heaviest[name] = {c for c, w in by_class.items() if w == top}
    # A person whose ties weigh the same in several classes goes where the
    # partners already placed pull most, round after round (each round's
    # choices made together); when no partner decides, the first such person
    # in the byte order of the names keeps the class of lowest rank.
    unsettled = {name for name in heaviest if len(heaviest[name]) > 1}
    partners = {}
    for a, b in ties:
        partners.setdefault(a, []).append(b)
        partners.setdefault(b, []).append(a)
    while unsettled:
        chosen = {}
        for name in unsettled:
            pull = {}
            for other in partners[name]:
                if other not in unsettled and home[other] in heaviest[name]:
                    key = tuple(sorted((name, other)))
                    pull[home[other]] = pull.get(home[other], 0) + together[key]
            if pull:
                chosen[name] = min(pull, key=lambda c: (-pull[c], rank[c]))
        if not chosen:
            first = min(unsettled, key=lambda n: n.encode("latin-1"))
            chosen[first] = home[first]
        home.update(chosen)
        unsettled -= set(chosen)
    class_of = {}
    for k, names in members.items():
        homes = {home[m] for m in names}
        check(len(homes) == 1, "group %d has members of homes %s" % (k, homes))
        class_of[k] = min(homes)
    tops = {}
    for k, c in class_of.items():
        tops[c] = max(tops.get(c, 0), bases[k])
    relative = {k: bases[k] / tops[class_of[k]] for k in members}
    for row in table.itertuples():
        names = members.get(row.group, [])
        check(row.members == " ".join(names), "group %d members" % row.group)
        check(row.size == len(names), "group %d size" % row.group)
        check(close(row.base, bases[row.group], 1e-15), "group %d base" % row.group)
        check(close(row.centrality_value, relative[row.group], 1e-15),
              "group %d centrality value" % row.group)
        check(row.centrality == rating(relative[row.group]), "group %d rating" % row.group)
    # The combined centrality: the person's rating within the group against
    # the group's rating.
    combined = {("nuclear", "nuclear"): "nuclear", ("secondary", "nuclear"): "secondary",
                ("nuclear", "secondary"): "secondary"}
    for row in people.itertuples():
        if row.group == 0:
            check(row.relative_centrality == "" and row.centrality == "", "%s fields" % row.name)
            check(row.network_centrality == "isolated", "%s network" % row.name)
            continue
        rho = row.nominations / bases[row.group]
        check(close(float(row.relative_centrality), rho, 1e-15), "%s relative" % row.name)
        check(row.centrality == rating(rho), "%s rating" % row.name)
        expected_network = combined.get((rating(rho), rating(relative[row.group])),
                                        "peripheral")
        check(row.network_centrality == expected_network, "%s network" % row.name)

    graph = networkx.read_graphml(os.path.join(folder, base + "_TIES_" + tag + ".graphml"))
    check(close(graph.graph["modularity"], q, 1e-9),
          "graph modularity %r, networkx %r" % (graph.graph["modularity"], q))
    slot = {name: "p%d" % s for s, name in zip(people.slot, people.name)}
    for name, group in group_of.items():
        check(graph.nodes[slot[name]]["group"] == group, "node %s group" % name)
    flagged = {(a, b) for a, b, d in graph.edges(data=True) if d["backbone"]}
    wanted = {(slot[a], slot[b]) for a, b in ties} | {(slot[b], slot[a]) for a, b in ties}
    check(flagged == wanted, "backbone edges %d, ties both ways %d" % (len(flagged), len(wanted)))
    for a, b, d in graph.edges(data=True):
        check(d["backbone"] or d["z_significant"] or d["p_significant"], "edge %s-%s" % (a, b))

    with open(os.path.join(folder, base + "_SUMMARY_" + tag + ".txt"), "rb") as f:
        summary = f.read().decode("latin-1")
    check("\r\nBackbone ties: %d, " % len(ties) in summary, "summary's tie count")
    check("\r\nGroups found: %d (Louvain)" % len(members) in summary or not members,
          "summary's group count")
    check("on the backbone graph: %.4f." % graph.graph["modularity"] in summary, "summary Q")

    for line in failures[:40]:
        print(line)
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("backbone tables agree (%s): %d pairs sharing a group of %d sharing a class, %d ties, "
          "%d groups, Q %.4f" % (model, len(expected), total, len(ties), len(members), q))
    return 0


if __name__ == "__main__":
    sys.exit(main())
