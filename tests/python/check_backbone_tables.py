#!/usr/bin/python3
"""Check the backbone columns and files of one command-line run against an
analysis made here from the data file, with scipy, numpy and networkx.

    check_backbone_tables.py DATA_FILE FOLDER BASE SUFFIX LEVEL CORRECTION

DATA_FILE is a plain data file (comments start a line with "#"; "T" and "I"
records take one word; every other line is one group: its first word the
kind word, the rest its members). FOLDER holds the run's result files, BASE
is its base name, SUFFIX its level and criterion ("05E"), LEVEL the level as
a number, CORRECTION bh, holm or none. Prints one line per failed check and
exits 1 if any failed; exits 3 when a module is missing.
"""

import importlib
import itertools
import os
import sys

failures = []


def need(module):
    try:
        return importlib.import_module(module)
    except ImportError:
        print("missing " + module)
        sys.exit(3)


def check(condition, message):
    if not condition:
        failures.append(message)


def close(a, b, relative):
    return a == b or abs(a - b) <= relative * max(abs(a), abs(b))


def read_groups(path):
    groups = []
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").split("\r\n"):
            words = raw.split()
            if not words or words[0].startswith("#") or words[0] in ("T", "I"):
                continue
            groups.append(set(words[1:]))
    return groups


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
    data, folder, base, suffix, level, correction = sys.argv[1:7]
    # The analysis's files carry the correction when it is not the default.
    tag = suffix if correction == "bh" else suffix + "-" + correction
    level = float(level)
    stats = need("scipy.stats")
    pandas = need("pandas")
    networkx = need("networkx")
    community = need("networkx.algorithms.community")

    groups = read_groups(data)
    n = len(groups)
    named = {}
    together = {}
    for group in groups:
        for name in group:
            named[name] = named.get(name, 0) + 1
        for a, b in itertools.combinations(sorted(group), 2):
            together[(a, b)] = together.get((a, b), 0) + 1

    text = {"name": str, "x": str, "y": str, "centrality": str, "network_centrality": str,
            "members": str}
    people = pandas.read_csv(os.path.join(folder, base + "_PERSONS_" + tag + ".csv"), dtype=text,
                             keep_default_na=False, encoding="latin-1")
    persons = len(people)
    total = persons * (persons - 1) // 2
    keys = sorted(together)
    p = [float(stats.hypergeom.sf(together[k] - 1, n, named[k[0]], named[k[1]])) for k in keys]
    bh, holm = adjusted(p, total)
    decisive = {"bh": bh, "holm": holm, "none": p}[correction]
    expected = {k: (p[i], bh[i], holm[i], decisive[i] <= level) for i, k in enumerate(keys)}
    ties = {k for k, v in expected.items() if v[3]}

    pairs = pandas.read_csv(os.path.join(folder, base + "_PAIRS_" + tag + ".csv"),
                            dtype=text, keep_default_na=False, encoding="latin-1")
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
        check(close(row.exact_p, e_p, 1e-9), "%s-%s: p %r, scipy %r" % (*key, row.exact_p, e_p))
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

    table = pandas.read_csv(os.path.join(folder, base + "_GROUPS_" + tag + ".csv"),
                            dtype=text, keep_default_na=False, encoding="latin-1")
    check(list(table.columns) == ["group", "size", "base", "centrality_value", "centrality",
                                  "members"], "groups columns: %s" % list(table.columns))
    check(list(table.group) == sorted(members), "group numbers %s" % list(table.group))
    firsts = [min(people.index[people.name == m[0]]) for _, m in sorted(members.items())]
    check(firsts == sorted(firsts), "groups are not numbered by their first person")
    bases = {}
    for k, names in members.items():
        counts = sorted((nominations[m] for m in names), reverse=True)
        bases[k] = (counts[0] + counts[1]) / 2 if len(counts) > 1 else counts[0]
    top = max(bases.values(), default=1)
    for row in table.itertuples():
        names = members.get(row.group, [])
        check(row.members == " ".join(names), "group %d members" % row.group)
        check(row.size == len(names), "group %d size" % row.group)
        check(close(row.base, bases[row.group], 1e-15), "group %d base" % row.group)
        check(close(row.centrality_value, bases[row.group] / top, 1e-15),
              "group %d centrality value" % row.group)
        check(row.centrality == rating(bases[row.group] / top), "group %d rating" % row.group)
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
        expected_network = combined.get((rating(rho), rating(bases[row.group] / top)),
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
    print("backbone tables agree: %d pairs sharing a group, %d ties, %d groups, Q %.4f"
          % (len(expected), len(ties), len(members), q))
    return 0


if __name__ == "__main__":
    sys.exit(main())
