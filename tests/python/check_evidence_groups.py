#!/usr/bin/python3
"""Check the groups from the whole evidence of one command-line run (the
defaults: --groups evidence with its group test) against what is made here
from the run's pairs table with numpy and networkx.

    check_evidence_groups.py FOLDER BASE SUFFIX SAMPLES

FOLDER holds the run's result files, BASE is its base name, SUFFIX its level
and criterion ("05E"), SAMPLES the --null-samples of the run.

- The weights: every pair named together weighs round(-ln p * 2^16), made
  here with Python's own log from the pairs table's exact p; all of them
  halved (rounding to nearest) until twice their sum is within 2^31. On that
  graph networkx's modularity of the reported groups must be the Q the
  GraphML gives, at resolution 1.75 (when every class passed, so that the
  reported groups are the groups found).
- The group test: each class's p, rebuilt exactly from the summary's
  samples (a class stopped early has p = 10 / samples, one that ran through
  (1 + k) / (1 + samples)), must be the groups table's class_p; the
  Benjamini-Hochberg q-values over the classes, made here with numpy, must
  be its class_q and the summary's; a class has groups exactly when its q
  is at or below min(level, .01); the samples drawn at most are
  max(SAMPLES, the smallest R with classes / (1 + R) <= that level).
- The persons of a class that did not pass are in no group.

Prints one line per failed check and exits 1 if any failed; 3 when a
module is missing.
"""

import csv
import io
import math
import os
import re
import sys

from reference_common import need

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def rows(path):
    """The table's rows as dicts; a name cell guarded by an apostrophe given back."""
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    table = list(csv.reader(io.StringIO(text, newline="")))
    out = []
    for cells in table[1:]:
        row = dict(zip(table[0], cells))
        for column in ("name", "x", "y", "members"):
            if row.get(column, "").startswith("'"):
                row[column] = row[column][1:]
        out.append(row)
    return out


def evidence_weights(pairs):
    weights = {}
    for (a, b), p in pairs.items():
        minus_log = 744.44007192138126 if p == 0.0 else (0.0 if p >= 1.0 else -math.log(p))
        weights[(a, b)] = math.floor(minus_log * 65536.0 + 0.5)
    total = sum(weights.values())
    shift = 0
    while (2 * total) >> shift > 2 ** 31:
        shift += 1
    if shift:
        weights = {k: (w + (1 << (shift - 1))) >> shift for k, w in weights.items()}
    return {k: w for k, w in weights.items() if w > 0}


def benjamini_hochberg(np, p):
    p = np.asarray(p, dtype=float)
    m = len(p)
    order = np.argsort(p, kind="stable")
    ranked = p[order] * m / np.arange(1, m + 1)
    q = np.minimum.accumulate(ranked[::-1])[::-1]
    out = np.empty(m)
    out[order] = np.minimum(q, 1.0)
    return np.maximum(out, p)


def main():
    np = need("numpy")
    networkx = need("networkx")
    community = need("networkx.algorithms.community")
    folder, base, suffix, samples = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    path = lambda kind, ext: os.path.join(folder, "%s_%s_%s.%s" % (base, kind, suffix, ext))
    with open(path("SUMMARY", "txt"), encoding="latin-1") as f:
        summary = f.read()
    level = float(re.search(r"is at or below ([0-9.e-]+):", summary).group(1))
    test_level = min(level, 0.01)

    pairs = {}
    for row in rows(path("PAIRS", "csv")):
        key = tuple(sorted((row["x"], row["y"])))
        pairs[key] = float(row["exact_p"])
    weights = evidence_weights(pairs)
    group_of = {row["name"]: int(row["group"]) for row in rows(path("PERSONS", "csv"))}
    class_of = {row["name"]: row["class"] for row in rows(path("PERSONS", "csv"))}

    classes = re.findall(r"^Class (.*?): Q ([0-9.]+), p ([0-9.]+) over (\d+) samples, q ([0-9.]+): "
                         r"(groups beyond the margins|no group structure beyond the margins)\.",
                         summary, re.M)
    check(classes, "no class verdicts in the summary")
    drawn_at_most = int(re.search(r"drawn of at most (\d+)", summary).group(1))
    smallest = 1
    while len(classes) / (1 + smallest) > test_level:
        smallest += 1
    check(drawn_at_most == max(samples, smallest),
          "at most %d samples, expected %d" % (drawn_at_most, max(samples, smallest)))
    p_values = []
    for word, q_text, p_text, seen, q_printed, verdict in classes:
        seen = int(seen)
        shown = float(p_text)
        if seen < drawn_at_most or abs(shown - 10.0 / seen) < 5e-5:
            p = 10.0 / seen  # stopped at the tenth sample as modular
        else:
            p = round(shown * (1 + seen)) / (1 + seen)
        check(abs(p - shown) < 5e-5, "class %s: p %s is no attainable p over %d" % (word, p_text, seen))
        p_values.append(p)
    q_values = benjamini_hochberg(np, p_values)
    passed = {}
    for k, (word, _, _, _, q_printed, verdict) in enumerate(classes):
        q = float(q_values[k])
        check(abs(q - float(q_printed)) < 5e-5, "class %s: q %s, numpy %r" % (word, q_printed, q))
        stands = verdict == "groups beyond the margins"
        check(stands == (q <= test_level), "class %s: verdict %r with q %r" % (word, verdict, q))
        passed[word] = (stands, p_values[k], q)

    # The groups table's class_p and class_q, exact, for the classes whose
    # groups stand; a failing class's persons in no group.
    names_of_group = {}
    for name, g in group_of.items():
        if g:
            names_of_group.setdefault(g, []).append(name)
    for row in rows(path("GROUPS", "csv")):
        members = names_of_group[int(row["group"])]
        # The group's class: the one word its members share most.
        counts = {}
        for m in members:
            for w in class_of[m].split() or ["the whole file"]:
                counts[w] = counts.get(w, 0) + 1
        matching = sorted((w for w in counts if w in passed), key=lambda w: (-counts[w], w))
        check(matching, "group %s: no class of its members has a verdict" % row["group"])
        if not matching:
            continue
        stands, p, q = passed[matching[0]]
        check(stands, "group %s of a class that did not pass" % row["group"])
        check(float(row["class_p"]) == p, "group %s: class_p %s, expected %r" % (row["group"], row["class_p"], p))
        check(abs(float(row["class_q"]) - q) <= 1e-15 * max(1.0, q),
              "group %s: class_q %s, numpy %r" % (row["group"], row["class_q"], q))
    for name, g in group_of.items():
        word = class_of[name].split()[0] if class_of[name] else "the whole file"
        if word in passed and not passed[word][0] and len(class_of[name].split()) <= 1:
            check(g == 0, "%s of class %s, which did not pass, is in group %d" % (name, word, g))

    if all(stands for stands, _, _ in passed.values()) and weights:
        graph = networkx.Graph()
        graph.add_weighted_edges_from((a, b, w) for (a, b), w in weights.items())
        parts = {}
        for node in graph.nodes:
            parts.setdefault(group_of.get(node, 0), set()).add(node)
        q = community.modularity(graph, list(parts.values()), weight="weight", resolution=1.75)
        with open(path("TIES", "graphml"), encoding="latin-1") as f:
            graphml = f.read()
        found = re.search(r'<data key="modularity">([^<]+)</data>', graphml)
        check(found is not None, "no modularity in the GraphML")
        if found:
            ours = float(found.group(1))
            check(abs(ours - q) <= 1e-12, "Q %r, networkx on the reference weights %r" % (ours, q))
        check("Q at resolution 1.75 of the groups found on that graph: %.4f." % q in summary,
              "summary Q")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
