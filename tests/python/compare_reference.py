#!/usr/bin/python3
"""Independent figures for the comparison tests, from scikit-learn, pandas
and Python's math module.

    compare_reference.py COMMAND INPUT_FILE

Each command reads the file the C++ test wrote and prints "key value"
lines. A missing Python module prints "missing MODULE" and exits with 3,
so that the test reports itself skipped.

log         one "x ours" per line: the largest relative difference of ours
            from math.log(x) ("worst").
partitions  "case NAME" lines, each followed by "label_a label_b" lines, one
            per person: "ari_NAME" and "nmi_NAME" by sklearn.metrics
            (adjusted_rand_score, normalized_mutual_info_score with its
            default arithmetic mean).
context     "attributes PATH" (the CSV file), then "tie i j" lines (slots),
            "person slot name group" lines, and "ours slot column own
            partners partners_n group group_n" lines (empty values as
            "nan"): pandas reads the CSV and averages over partners and
            group mates; prints the largest differences ("worst_*") and how
            many means were compared ("compared").
waves       four lines: the persons table of A, of B, the pairs table of A,
            of B (paths): on the persons named in both, the cells a, b, c, d
            of the backbone ties (pandas), "common", and "ari" and "nmi" of
            the groups (sklearn; a person in group 0 is a group of one).
"""

import math
import sys
from reference_common import need


def log(lines):
    worst = 0.0
    for line in lines:
        x, ours = (float(w) for w in line.split())
        reference = math.log(x)
        if reference != ours:
            worst = max(worst, abs(reference - ours) / max(abs(reference), 1e-300))
    print("worst %.6e" % worst)


def partitions(lines):
    metrics = need("sklearn.metrics")
    cases = {}
    name = None
    for line in lines:
        words = line.split()
        if words[0] == "case":
            name = words[1]
            cases[name] = ([], [])
        else:
            cases[name][0].append(words[0])
            cases[name][1].append(words[1])
    for name, (a, b) in cases.items():
        print("ari_%s %.17g" % (name, metrics.adjusted_rand_score(a, b)))
        print("nmi_%s %.17g" % (name, metrics.normalized_mutual_info_score(a, b)))


def context(lines):
    pd = need("pandas")
    table = None
    ties = []
    persons = []
    ours = []
    for line in lines:
        words = line.split()
        if words[0] == "attributes":
            table = pd.read_csv(line.split(" ", 1)[1], dtype={"name": str}, keep_default_na=False,
                                na_values=[""])
        elif words[0] == "tie":
            ties.append((int(words[1]), int(words[2])))
        elif words[0] == "person":
            persons.append((int(words[1]), words[2], int(words[3])))
        elif words[0] == "ours":
            ours.append(words[1:])
    people = pd.DataFrame(persons, columns=["slot", "name", "group"])
    people = people.merge(table, on="name", how="left").set_index("slot")
    columns = list(table.columns[1:])
    edges = pd.DataFrame(ties + [(j, i) for i, j in ties], columns=["slot", "partner"])
    worst = {"own": 0.0, "partners": 0.0, "partners_n": 0.0, "group": 0.0, "group_n": 0.0}
    compared = 0

    def difference(key, ours_text, reference):
        nonlocal compared
        value = float(ours_text)
        if math.isnan(value) and (reference is None or pd.isna(reference)):
            return
        if reference is None or pd.isna(reference) or math.isnan(value):
            worst[key] = 1e300
            return
        compared += 1
        worst[key] = max(worst[key], abs(value - float(reference)))

    partner_means = {}
    group_means = {}
    for column in columns:
        values = people[column]
        joined = edges.assign(value=edges["partner"].map(values))
        partner_means[column] = joined.groupby("slot")["value"].agg(["mean", "count"])
        rows = {}
        for slot, person in people.iterrows():
            if person["group"] <= 0:
                continue
            mates = people[(people["group"] == person["group"]) & (people.index != slot)][column]
            rows[slot] = (mates.mean(), mates.count())
        group_means[column] = pd.DataFrame.from_dict(rows, orient="index",
                                                     columns=["mean", "count"])
    for row in ours:
        slot, column = int(row[0]), columns[int(row[1])]
        own, partners, partners_n, group, group_n = row[2:]
        difference("own", own, people.at[slot, column])
        pm = partner_means[column]
        difference("partners", partners, pm.at[slot, "mean"] if slot in pm.index else None)
        difference("partners_n", partners_n, pm.at[slot, "count"] if slot in pm.index else 0)
        gm = group_means[column]
        difference("group", group, gm.at[slot, "mean"] if slot in gm.index else None)
        difference("group_n", group_n, gm.at[slot, "count"] if slot in gm.index else 0)
    for key, value in worst.items():
        print("worst_%s %.6e" % (key, value))
    print("compared %d" % compared)


def waves(lines):
    pd = need("pandas")
    metrics = need("sklearn.metrics")
    persons_a, persons_b, pairs_a, pairs_b = (
        pd.read_csv(path, dtype={"name": str, "x": str, "y": str}, keep_default_na=False)
        for path in lines)
    groups_b = dict(zip(persons_b["name"], persons_b["group"]))
    common = [name for name in persons_a["name"] if name in groups_b]
    groups_a = dict(zip(persons_a["name"], persons_a["group"]))

    def label(group, name):
        return "g%d" % group if group > 0 else "s" + name

    a_labels = [label(groups_a[n], n) for n in common]
    b_labels = [label(groups_b[n], n) for n in common]
    keep = set(common)

    def ties(pairs):
        rows = pairs[pairs["backbone"] == 1]
        return {frozenset((x, y)) for x, y in zip(rows["x"], rows["y"]) if x in keep and y in keep}

    ta, tb = ties(pairs_a), ties(pairs_b)
    n = len(common)
    both = len(ta & tb)
    print("common %d" % n)
    print("a %d" % both)
    print("b %d" % (len(ta) - both))
    print("c %d" % (len(tb) - both))
    print("d %d" % (n * (n - 1) // 2 - len(ta | tb)))
    print("ari %.17g" % metrics.adjusted_rand_score(a_labels, b_labels))
    print("nmi %.17g" % metrics.normalized_mutual_info_score(a_labels, b_labels))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: compare_reference.py COMMAND INPUT_FILE\n")
        return 2
    with open(argv[2]) as f:
        lines = [line.strip() for line in f if line.strip()]
    {"log": log, "partitions": partitions, "context": context, "waves": waves}[argv[1]](lines)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
