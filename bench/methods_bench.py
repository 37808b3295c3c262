#!/usr/bin/python3
"""How well the peer-group analysis is calibrated and how well it recovers
planted groups, measured on seeded generated files.

    methods_bench.py [--small] [--check] QUORVANE_BINARY

Prints three tables:

calibration  structureless classrooms with unequal group sizes: 28 pupils,
             25 informants each listing 3 to 6 groups of pupils drawn at
             random, about a third of the groups of 10 to 14 members, the
             rest of 2 to 6 (100 files; 12 with --small). For each model
             the binary offers (--model sdsm and fixedrow when it accepts
             --model, else its one test) and each correction (bh, holm,
             none) at .05: the share of files with at least one backbone
             tie. Nothing ties two pupils, so at most about 5 % should.
             Then schools of 6 such classrooms, each headed by a T record,
             one report in 10 also naming a pupil of the next class (the
             same number of files), under bh.
recovery     the adjusted Rand index (scikit-learn) of the groups found
             against the planted ones, persons in no group counted as
             groups of one: a one-class file (30 pupils) and a school of 40
             classes of 30, each class headed by a T record, at several
             noise levels (the share of reported members replaced by a
             classmate of another planted group), and (not with --small)
             that school with one report in 10 also naming a pupil of the
             next class; for each model. Mean over 3 seeds (1 with
             --small).
strategies   (not with --small) groups per class against groups of the
             whole backbone, on the same ties of the crossing school:
             networkx's Louvain on the whole backbone graph and on each
             class's ties (a person in the class where their ties weigh
             most).
time         the whole run with --tables and 100 samples against the same
             run without tables, on the benchmark's school files of 300,
             1000 and 3000 persons (generate_sample.py), median of 3 (not
             with --small).

--check (with --small, for the test suite) exits 1 when a figure is
outside the loose bounds stated below, 3 when a Python module is missing.
Every file comes from random.Random(seed); the same binary prints the same
calibration and recovery figures every time.
"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_sample  # noqa: E402
import null_shapes  # noqa: E402

# Bounds of --check, set from the seeded small run (its figures, with the
# default sdsm model, in brackets), loose enough that a change of rounding
# does not trip them, tight enough that losing the classes or the second
# margin does:
#  - fixedrow, no correction: the structureless classrooms give ties (12 of
#    12): at least half must, or the files have lost their trap.
#  - sdsm, bh: at most 3 of the 12 files with a tie (0 of 12; the fixed-row
#    test gives 10 of 12), and of the 12 schools of 6 classrooms whose
#    reports cross into the next class (0 of 12; the fixed-row test 12 of
#    12, and one x per person over both of a person's classes gave 17 of 20
#    such schools a tie).
#  - recovery at noise 0.1 with the default model: ARI at least 0.8 for the
#    one-class file (0.953) and for the school of 40 classes (0.967; read
#    as one population the school gave 0.679).
CHECK_FIXEDROW_NONE_AT_LEAST = 0.5
CHECK_SDSM_BH_AT_MOST = 0.25
CHECK_CLASSROOM_ARI = 0.8
CHECK_SCHOOL_ARI = 0.8


def structureless_classroom(seed):
    rng = random.Random(seed)
    names = generate_sample.make_names(rng, 28)
    lines = ["# structureless classroom, seed %d" % seed, "T ROOM%d" % seed]
    named = set()
    for informant in rng.sample(range(28), 25):
        lines.append("I " + names[informant])
        for _ in range(rng.randint(3, 6)):
            size = rng.randint(10, 14) if rng.random() < 1.0 / 3.0 else rng.randint(2, 6)
            members = rng.sample(range(28), size)
            named.update(members)
            lines.append("G " + " ".join(names[p] for p in members))
    for p in range(28):  # everyone on the roster
        if p not in named:
            lines.append("G " + names[p] + " " + names[(p + 1) % 28])
    return "\r\n".join(lines) + "\r\n"


def structureless_school(seed, classes, crossing):
    """classes structureless classrooms, each headed by a T record; with
    chance `crossing` a reported group also names a pupil of the next class
    (who is then named in two classes)."""
    rng = random.Random(seed)
    names = generate_sample.make_names(rng, 28 * classes)
    lines = ["# structureless school, seed %d" % seed]
    for c in range(classes):
        lines.append("T ROOM%d" % (c + 1))
        pupils = list(range(28 * c, 28 * (c + 1)))
        named = set()
        for informant in rng.sample(pupils, 25):
            lines.append("I " + names[informant])
            for _ in range(rng.randint(3, 6)):
                size = rng.randint(10, 14) if rng.random() < 1.0 / 3.0 else rng.randint(2, 6)
                members = rng.sample(pupils, size)
                named.update(members)
                if rng.random() < crossing:
                    members.append(28 * ((c + 1) % classes) + rng.randrange(28))
                lines.append("G " + " ".join(names[p] for p in members))
        for k, p in enumerate(pupils):  # everyone on the roster
            if p not in named:
                lines.append("G " + names[p] + " " + names[pupils[(k + 1) % 28]])
    return "\r\n".join(lines) + "\r\n"


def planted_classes(seed, classes, size, noise, crossing=0.0):
    """classes classes of `size` pupils, each headed by a T record when
    there are several, planted groups of 3 to 8; 60 % of each class report
    3 to 8 groups, each 2 or more members of one planted group of their
    class, every member replaced with chance `noise` by a classmate of
    another planted group; with chance `crossing` a report also names a
    pupil of the next class (who is then named in two classes). Returns the
    file and the planted group of each name."""
    rng = random.Random(seed)
    names = generate_sample.make_names(rng, classes * size)
    truth = {}
    lines = ["# planted school, seed %d, noise %.2f" % (seed, noise)]
    number = 0
    for c in range(classes):
        pupils = list(range(c * size, (c + 1) * size))
        rng.shuffle(pupils)
        groups = []
        at = 0
        for group_size in generate_sample.split_sizes(rng, size, 3, 8):
            groups.append(pupils[at:at + group_size])
            at += group_size
            number += 1
            for p in groups[-1]:
                truth[names[p]] = number
        lines.append("T CLASS%d" % (c + 1))
        named = set()
        reports = []
        for informant in sorted(rng.sample(pupils, round(0.6 * size))):
            reports.append(("I " + names[informant], []))
            for _ in range(rng.randint(3, 8)):
                base = rng.choice(groups)
                members = rng.sample(base, rng.randint(2, len(base)))
                for i, p in enumerate(members):
                    if rng.random() < noise:
                        others = [q for q in pupils if q not in base and q not in members]
                        members[i] = rng.choice(others)
                if classes > 1 and rng.random() < crossing:
                    members.append(((c + 1) % classes) * size + rng.randrange(size))
                named.update(members)
                reports[-1][1].append(members)
        for group in groups:  # everyone named, beside a planted partner
            for p in group:
                if p not in named and len(group) > 1:
                    partner = rng.choice([q for q in group if q != p])
                    rng.choice(reports)[1].append([p, partner])
                    named.add(p)
        for informant, groups_named in reports:
            lines.append(informant)
            for members in groups_named:
                lines.append("G " + " ".join(names[p] for p in members))
    if classes == 1:
        lines = [line for line in lines if not line.startswith("T ")]
        lines.insert(1, "T ROOM")
    return "\r\n".join(lines) + "\r\n", truth


def accepts_model(binary):
    out = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    return "--model" in out


def run(binary, folder, files, extra):
    command = [binary, "--quiet", "--no-sync", "--no-matrices", "--tables"] + extra + files
    done = subprocess.run(command, cwd=folder, capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write("quorvane failed: %s\n%s" % (" ".join(command), done.stderr))
        sys.exit(1)


def tag_of(correction="bh", model=None):
    """What ends the names of the analysis's files: level and criterion, then
    each setting that is not its default."""
    tag = "05E"
    if correction != "bh":
        tag += "-" + correction
    if model not in (None, "sdsm"):
        tag += "-" + model
    return tag


def summary_file(folder, base, tag):
    """The summary of the run just made: its name carries the model's word
    only where the binary's tags name the model."""
    path = os.path.join(folder, base + "_SUMMARY_" + tag + ".txt")
    if not os.path.exists(path):
        path = os.path.join(folder, base + "_SUMMARY_" + tag.replace("-fixedrow", "") + ".txt")
    return path


def ties_in(folder, base, tag):
    with open(summary_file(folder, base, tag)) as f:
        found = re.search(r"^Backbone ties: (\d+),", f.read(), re.M)
    return int(found.group(1))


def groups_of(folder, base, model=None):
    groups = {}
    with open(summary_file(folder, base, tag_of("bh", model)).replace("_SUMMARY_", "_PERSONS_")
              .replace(".txt", ".csv"), encoding="latin-1") as f:
        next(f)
        for line in f:
            fields = line.rstrip("\r\n").split(",")
            groups[fields[1]] = fields[4]
    return groups


def calibration(binary, folder, small, models):
    count = 12 if small else 100
    files = []
    for seed in range(1, count + 1):
        name = "room%03d.dat" % seed
        with open(os.path.join(folder, name), "w", newline="") as f:
            f.write(structureless_classroom(seed))
        files.append(name)
    shares = {}
    print("calibration: %d structureless classrooms with unequal group sizes, level .05" % count)
    print("  %-10s %-6s %s" % ("model", "corr.", "files with a backbone tie"))
    for model in models:
        for correction in ("bh", "holm", "none"):
            extra = ["--null-samples", "0", "--correction", correction]
            if model is not None:
                extra += ["--model", model]
            run(binary, folder, files, extra)
            tag = tag_of(correction, model)
            tied = sum(1 for name in files if ties_in(folder, name[:-4], tag) > 0)
            shares[(model or "fixedrow", correction)] = tied / count
            print("  %-10s %-6s %3d of %d (%.0f %%)" % (model or "(built in)", correction, tied,
                                                     count, 100.0 * tied / count))
    # Schools of such classrooms whose reports now and then name a pupil of
    # the next class: a person named in two classes must not tie by that.
    schools = []
    for seed in range(1, count + 1):
        name = "school%03d.dat" % seed
        with open(os.path.join(folder, name), "w", newline="") as f:
            f.write(structureless_school(seed, 6, 0.1))
        schools.append(name)
    print("  schools of 6 such classrooms with T headers, 1 report in 10 naming a pupil of the")
    print("  next class (%d files), bh:" % count)
    for model in models:
        extra = ["--null-samples", "0"] + ([] if model is None else ["--model", model])
        run(binary, folder, schools, extra)
        tied = sum(1 for name in schools if ties_in(folder, name[:-4], tag_of("bh", model)) > 0)
        shares[(model or "fixedrow", "school")] = tied / count
        print("  %-10s %-6s %3d of %d (%.0f %%)" % (model or "(built in)", "bh", tied, count,
                                                 100.0 * tied / count))
    return shares


def ari_of(metrics, truth, found):
    """The adjusted Rand index of found groups (name -> group, "0" for none:
    each such person a group of their own) against the planted ones."""
    names = sorted(truth)
    ours = [found[n] if found.get(n, "0") != "0" else "alone " + n for n in names]
    return metrics.adjusted_rand_score([truth[n] for n in names], ours)


def recovery(binary, folder, small, metrics, models):
    levels = [0.1, 0.3] if small else [0.0, 0.1, 0.2, 0.3, 0.4]
    seeds = [1] if small else [1, 2, 3]
    results = {}
    print("recovery: adjusted Rand index of the groups against the planted ones")
    print("  %-10s %-38s %s" % ("model", "file", "  ".join("noise %.1f" % v for v in levels)))
    files = [("one class of 30", 1, 0.0), ("40 classes of 30 (T headers)", 40, 0.0)]
    if not small:
        files.append(("40 classes, 1 report in 10 crossing", 40, 0.1))
    for model in models:
        for label, classes, crossing in files:
            row = []
            for noise in levels:
                total = 0.0
                for seed in seeds:
                    data, truth = planted_classes(seed, classes, 30, noise, crossing)
                    name = "planted%d_%d_%d_%d.dat" % (classes, seed, int(round(100 * noise)),
                                                       int(round(100 * crossing)))
                    with open(os.path.join(folder, name), "w", newline="") as f:
                        f.write(data)
                    extra = ["--null-samples", "0"] + ([] if model is None else ["--model", model])
                    run(binary, folder, [name], extra)
                    total += ari_of(metrics, truth, groups_of(folder, name[:-4], model))
                row.append(total / len(seeds))
                results[(model or "fixedrow", classes, crossing, noise)] = row[-1]
            print("  %-10s %-38s %s" % (model or "(built in)", label,
                                        "  ".join("%9.3f" % v for v in row)))
    return results


def backbone_ties(folder, base, model):
    """The backbone ties of a run's pairs table, each once, with c'."""
    ties = {}
    with open(os.path.join(folder, base + "_PAIRS_" + tag_of("bh", model) + ".csv"),
              encoding="latin-1") as f:
        next(f)
        for line in f:
            fields = line.rstrip("\r\n").split(",")
            if fields[-1] == "1":
                ties[tuple(sorted(fields[:2]))] = int(fields[2])
    return ties


def strategies(binary, folder, metrics, seeds):
    """Groups per class against groups of the whole backbone, on the same
    backbone ties of the crossing school: networkx's Louvain (seeded) on the
    whole backbone graph, and on each class's ties between its persons, a
    person in the class where their ties weigh most."""
    networkx = __import__("networkx")
    community = __import__("networkx.algorithms.community", fromlist=["louvain_communities"])
    print("groups per class or of the whole backbone (networkx Louvain on the program's ties,")
    print("  40 classes of 30, 1 report in 10 crossing), adjusted Rand index")
    print("  %-10s %-18s %s" % ("noise", "whole backbone", "per class"))
    for noise in (0.1, 0.2):
        whole_total = per_class_total = 0.0
        for seed in seeds:
            data, truth = planted_classes(seed, 40, 30, noise, 0.1)
            name = "strategy_%d_%d.dat" % (seed, int(round(100 * noise)))
            with open(os.path.join(folder, name), "w", newline="") as f:
                f.write(data)
            run(binary, folder, [name], ["--null-samples", "0"])
            ties = backbone_ties(folder, name[:-4], None)
            classes = {}
            for line in data.split("\r\n"):
                if line.startswith("T "):
                    current = line[2:]
                elif line.startswith("G "):
                    for member in line.split()[1:]:
                        classes.setdefault(member, set()).add(current)
            graph = networkx.Graph()
            graph.add_weighted_edges_from((a, b, w) for (a, b), w in ties.items())
            def louvain(g):  # no ties, no groups
                return community.louvain_communities(g, seed=1) if g.number_of_edges() else []
            whole = {}
            for k, part in enumerate(louvain(graph)):
                for member in part:
                    whole[member] = str(k + 1)
            weight = {}
            for (a, b), w in ties.items():
                for c in classes[a] & classes[b]:
                    for member in (a, b):
                        weight.setdefault(member, {}).setdefault(c, 0)
                        weight[member][c] += w
            home = {m: min(by, key=lambda c: (-by[c], c)) for m, by in weight.items()}
            per_class = {}
            for c in sorted(set(home.values())):
                sub = networkx.Graph()
                sub.add_weighted_edges_from(
                    (a, b, w) for (a, b), w in ties.items() if home[a] == c and home[b] == c)
                for k, part in enumerate(louvain(sub)):
                    for member in part:
                        per_class[member] = c + "." + str(k + 1)
            whole_total += ari_of(metrics, truth, whole)
            per_class_total += ari_of(metrics, truth, per_class)
        print("  %-10.1f %14.3f %14.3f" % (noise, whole_total / len(seeds),
                                          per_class_total / len(seeds)))


# The null shapes of the group test: (label, generator of a file by seed).
NULL_SHAPES = [
    ("structureless classrooms (28 pupils, 25 informants)", None),
    ("one informant with 8 groups, the rest 1", null_shapes.one_busy_informant),
    ("3 very active informants (15-20 groups)", null_shapes.three_active_informants),
    ("two hub pupils in 80 % of reports", null_shapes.two_hubs),
    ("classes of 8", null_shapes.class_of(8)),
    ("classes of 60", null_shapes.class_of(60)),
    ("schools of 10 classes of 8-60", null_shapes.school_of_mixed_classes),
    ("schools of 6 classes, 1 report in 10 crossing", None),
    ("informants repeating their own group 2-4 times", null_shapes.repeating_informants),
    ("informants partitioning the class", null_shapes.partitioning_informants),
]


def grouped(folder, base, tag="05E"):
    """Whether the run's summary reports any group."""
    with open(summary_file(folder, base, tag)) as f:
        return re.search(r"^Groups found: none", f.read(), re.M) is None


def class_q_values(folder, base, tag="05E"):
    with open(summary_file(folder, base, tag)) as f:
        return [float(q) for q in re.findall(r"^Class .*, q ([0-9.]+):", f.read(), re.M)]


def group_test_shapes(binary, folder, count, jobs):
    """The share of structureless files of each shape that get a group under
    the defaults (the group test with 100 samples), and the share of files
    where twenty informants name the same three groups that get them."""
    print("group test: files with any group under the defaults (%d files a shape)" % count)
    shares = {}
    shapes = NULL_SHAPES + [("not a null: 20 informants naming the same 3 groups",
                             null_shapes.twenty_agreeing_informants)]
    for number, (label, make) in enumerate(shapes):
        files = []
        for seed in range(1, count + 1):
            if make is not None:
                data = make(seed)
            elif "crossing" in label:
                data = structureless_school(seed, 6, 0.1)
            else:
                data = structureless_classroom(seed)
            name = "shape%02d_%03d.dat" % (number, seed)
            with open(os.path.join(folder, name), "w", newline="") as f:
                f.write(data)
            files.append(name)
        run(binary, folder, files, ["--jobs", str(jobs)])
        found = sum(1 for name in files if grouped(folder, name[:-4]))
        shares[label] = found / count
        # What a stricter level would give: files whose smallest class q is
        # at or below it.
        smallest = [min(class_q_values(folder, name[:-4]) or [1.0]) for name in files]
        stricter = "  ".join("%3d at %.2f" % (sum(1 for q in smallest if q <= a + 1e-12), a)
                             for a in (0.05, 0.02))
        print("  %-52s %3d of %d (%3.0f %%)   %s" % (label, found, count, 100.0 * found / count,
                                                   stricter), flush=True)
    return shares


def planted_generators(binary, folder, metrics, seeds, jobs):
    """Mean ARI of the defaults on both planted generators, one class of 30
    and a school of 40 classes of 30, at noise 0.2 and 0.3."""
    print("planted groups under the defaults: mean adjusted Rand index over %d seeds" % len(seeds))
    print("  %-44s %s" % ("generator, file", "  ".join("noise %.1f" % v for v in (0.2, 0.3))))
    results = {}
    generators = [("subsets of one planted group", planted_classes),
                  ("recollections of whole groups", null_shapes.planted_by_knowledge)]
    for label, make in generators:
        for classes, what in ((1, "one class of 30"), (40, "40 classes of 30")):
            row = []
            for noise in (0.2, 0.3):
                names, truths = [], []
                for seed in seeds:
                    data, truth = make(seed, classes, 30, noise)
                    name = "gen%d_%d_%d_%d.dat" % (generators.index((label, make)), classes, seed,
                                                   int(round(100 * noise)))
                    with open(os.path.join(folder, name), "w", newline="") as f:
                        f.write(data)
                    names.append(name)
                    truths.append(truth)
                run(binary, folder, names, ["--jobs", str(jobs)])
                total = sum(ari_of(metrics, truth, groups_of(folder, name[:-4]))
                            for name, truth in zip(names, truths))
                row.append(total / len(seeds))
                results[(label, classes, noise)] = row[-1]
            print("  %-44s %s" % (label + ", " + what, "  ".join("%9.3f" % v for v in row)),
                  flush=True)
    return results


def split_half_stability(binary, folder, seeds, jobs):
    """Mean stability of the groups (groups table) and the halves' mean ARI
    under the defaults with --split-half 20, planted classrooms of 30
    (methods_bench's generator) at noise 0.2."""
    names = []
    for seed in seeds:
        data, _ = planted_classes(seed, 1, 30, 0.2)
        name = "halves%d.dat" % seed
        with open(os.path.join(folder, name), "w", newline="") as f:
            f.write(data)
        names.append(name)
    run(binary, folder, names, ["--jobs", str(jobs), "--split-half", "20"])
    stabilities, rands = [], []
    for name in names:
        with open(os.path.join(folder, name[:-4] + "_GROUPS_05E.csv"), encoding="latin-1") as f:
            header = next(f).rstrip("\r\n").split(",")
            column = header.index("stability")
            values = [line.rstrip("\r\n").split(",")[column] for line in f]
        stabilities += [float(v) for v in values if v]
        with open(summary_file(folder, name[:-4], "05E")) as f:
            found = re.search(r"^Adjusted Rand index of the halves' groups: mean ([0-9.]+)",
                              f.read(), re.M)
        if found:
            rands.append(float(found.group(1)))
    print("split halves (20 splits), planted classrooms of 30 at noise 0.2, %d seeds: mean "
          "stability %.3f, halves' mean ARI %.3f" % (len(seeds), sum(stabilities) /
                                                    max(1, len(stabilities)),
                                                    sum(rands) / max(1, len(rands))),
          flush=True)


def davis(binary, folder):
    """What the defaults report for the Davis Southern Women data."""
    data, code = null_shapes.davis_southern_women()
    with open(os.path.join(folder, "davis.dat"), "w", newline="") as f:
        f.write(data)
    run(binary, folder, ["davis.dat"], [])
    found = groups_of(folder, "davis")
    by_group = {}
    for woman, c in code.items():
        by_group.setdefault(found.get(c, "0"), []).append(woman)
    print("Davis Southern Women (18 women, 14 events, one informant), defaults:")
    with open(summary_file(folder, "davis", "05E")) as f:
        for line in f:
            if line.startswith(("Backbone ties:", "Class ", "Groups found:")):
                print("  " + line.rstrip()[:150])
    for group in sorted(by_group):
        print("  group %s: %s" % (group, ", ".join(by_group[group])))


def median_time(command, folder):
    times = []
    for _ in range(3):
        start = time.perf_counter()
        subprocess.run(command, cwd=folder, capture_output=True, check=True)
        times.append(time.perf_counter() - start)
    return sorted(times)[1]


def timing(binary, folder):
    print("time: whole runs (--no-matrices --no-sync), median of 3")
    print("  %6s %14s %24s" % ("N", "without tables", "tables, 100 samples"))
    for n in (300, 1000, 3000):
        name = "school%d.dat" % n
        subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__),
                                                     "generate_sample.py"),
                        str(n), "2009", os.path.join(folder, name)], check=True)
        plain = median_time([binary, "--quiet", "--no-sync", "--no-matrices", name], folder)
        tables = median_time([binary, "--quiet", "--no-sync", "--no-matrices", "--tables", name],
                             folder)
        print("  %6d %12.2f s %22.2f s" % (n, plain, tables))


def main(argv):
    args = argv[1:]
    small = "--small" in args
    check = "--check" in args
    groups_only = "--groups-only" in args
    args = [a for a in args if a not in ("--small", "--check", "--groups-only")]
    jobs = 4
    if len(args) != 1:
        sys.stderr.write("usage: methods_bench.py [--small] [--check] QUORVANE_BINARY\n")
        return 2
    binary = os.path.abspath(args[0])
    try:
        from sklearn import metrics
    except ImportError:
        print("skipped: missing sklearn (apt-get install python3-sklearn)")
        return 3
    folder = tempfile.mkdtemp(prefix="quorvane-methods-")
    try:
        models = ["sdsm", "fixedrow"] if accepts_model(binary) else [None]
        if groups_only:
            print("methods benchmark of %s, %s" % (binary, time.strftime("%Y-%m-%d %H:%M UTC",
                                                                          time.gmtime())))
            group_test_shapes(binary, folder, 100, jobs)
            planted_generators(binary, folder, metrics, [1, 2, 3], jobs)
            split_half_stability(binary, folder, [1, 2, 3], jobs)
            davis(binary, folder)
            return 0
        shares = calibration(binary, folder, small, models)
        ari = recovery(binary, folder, small, metrics, models)
        if not small:
            print("dated %s" % time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()))
            group_test_shapes(binary, folder, 100, jobs)
            planted_generators(binary, folder, metrics, [1, 2, 3], jobs)
            split_half_stability(binary, folder, [1, 2, 3], jobs)
            davis(binary, folder)
            strategies(binary, folder, metrics, [1, 2, 3])
            timing(binary, folder)
    finally:
        shutil.rmtree(folder)
    if not check:
        return 0
    failures = []
    if shares[("fixedrow", "none")] < CHECK_FIXEDROW_NONE_AT_LEAST:
        failures.append("fixedrow without correction ties too few structureless files")
    if ("sdsm", "school") in shares and shares[("sdsm", "school")] > CHECK_SDSM_BH_AT_MOST:
        failures.append("sdsm with bh ties too many structureless schools")
    if ("sdsm", "bh") in shares and shares[("sdsm", "bh")] > CHECK_SDSM_BH_AT_MOST:
        failures.append("sdsm with bh ties too many structureless files")
    default = models[0] or "fixedrow"
    if ari[(default, 1, 0.0, 0.1)] < CHECK_CLASSROOM_ARI:
        failures.append("one-class recovery %.3f below %.2f"
                        % (ari[(default, 1, 0.0, 0.1)], CHECK_CLASSROOM_ARI))
    if ari[(default, 40, 0.0, 0.1)] < CHECK_SCHOOL_ARI:
        failures.append("school recovery %.3f below %.2f"
                        % (ari[(default, 40, 0.0, 0.1)], CHECK_SCHOOL_ARI))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
