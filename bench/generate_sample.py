#!/usr/bin/env python3
"""Write a seeded, realistic nomination data file for the benchmark.

    generate_sample.py [--mode school|planted|random] [--truth FILE] [--class-headers]
                       N SEED OUTPUT_FILE

The default mode, school, is described first; planted and random are
described at the end.

The sample models a school of N persons split into classes of 24 to 32
(a single class below 48 persons).
Each class is partitioned into planted peer groups of 3 to 8 members.
About 0.6 N of the persons are informants; each reports 3 to 8 groups,
mostly groups of their own class, some of a neighbouring class.  A
reported group is a subset (2 to 8 members) of one planted group, now and
then with a member of another group of the same class mixed in, or two
planted groups reported as one.  So a person's planted partners co-occur
far more often than chance and a few significant ties per person result.

Every person is named in at least one group, so the roster holds exactly
N persons.  Names are upper-case, mostly 3 or 4 characters, some 5 to 8.
Lines end in CR LF; the file starts with comments and a header record and
carries a few more comments between informants.

The same N and SEED always give the same bytes: the only source of
randomness is random.Random(seed) (a stable, documented generator), and
no step depends on set or dict hash ordering.

--mode planted: the same classes and planted groups, reported cleanly,
so that the peer groups a method finds can be compared with the truth.
Every report is a subset (2 members or more) of one planted group of the
informant's own class; one report in ten has one outsider of the same
class mixed in.  No groups are merged and no class is crossed.
--mode random: no structure at all.  The whole sample is one class and
every report names 2 to 8 persons drawn at random from all N: nothing
but the margins ties two persons together.
--truth FILE writes one line per person, "NAME GROUP": the planted group
(numbered from 1 in planting order; 0 for every person in random mode).
Modes other than school leave the school output alone: the default bytes
never change.
--class-headers (school mode): instead of the one header record, a header
record "T CLASS01", "T CLASS02", ... before the first informant of each
class (the informants come class by class), so that the file reads as a
school by class. The persons, reports and everything else stay the same.
"""

import random
import sys

CONSONANTS = "BCDFGHJKLMNPRSTVWZ"
VOWELS = "AEIOUY"


def make_name(rng, length):
    # Alternating consonant / vowel, starting with either: pronounceable.
    start_with_vowel = rng.random() < 0.25
    out = []
    for i in range(length):
        vowel = (i % 2 == 0) == start_with_vowel
        out.append(rng.choice(VOWELS if vowel else CONSONANTS))
    return "".join(out)


def make_names(rng, n):
    names = []
    taken = set()
    while len(names) < n:
        r = rng.random()
        if r < 0.45:
            length = 3
        elif r < 0.90:
            length = 4
        else:
            length = rng.randint(5, 8)
        name = make_name(rng, length)
        if name in taken:
            continue
        taken.add(name)
        names.append(name)
    return names


def split_sizes(rng, total, low, high):
    """Split total into random parts of low..high each (total >= low)."""
    mean = (low + high) / 2.0
    k_min = -(-total // high)
    k_max = max(k_min, total // low)
    k = min(k_max, max(k_min, round(total / mean)))
    sizes = [low] * k
    left = total - low * k
    while left > 0:
        i = rng.randrange(k)
        if sizes[i] < high:
            sizes[i] += 1
            left -= 1
    return sizes


def generate(n, seed):
    rng = random.Random(seed)
    names = make_names(rng, n)
    order = list(range(n))
    rng.shuffle(order)

    # Classes of about 24..32 persons (one class for a classroom-size N).
    class_sizes = split_sizes(rng, n, 24, 32) if n >= 48 else [n]
    classes = []          # list of lists of planted groups (lists of persons)
    pos = 0
    for cs in class_sizes:
        members = order[pos:pos + cs]
        pos += cs
        groups = []
        gpos = 0
        for gs in split_sizes(rng, cs, 3, 8):
            groups.append(members[gpos:gpos + gs])
            gpos += gs
        classes.append(groups)
    class_of = [0] * n
    for ci, groups in enumerate(classes):
        for g in groups:
            for p in g:
                class_of[p] = ci

    # Informants: about 0.6 N persons, spread over the classes.
    informant_count = max(1, round(0.6 * n))
    informants = sorted(rng.sample(range(n), informant_count),
                        key=lambda p: (class_of[p], p))

    reports = []          # (informant, [groups]) in file order
    for inf in informants:
        home = class_of[inf]
        groups = []
        for _ in range(rng.randint(3, 8)):
            ci = home
            if len(classes) > 1 and rng.random() < 0.12:
                ci = (home + rng.choice((-1, 1))) % len(classes)
            planted = classes[ci]
            base = rng.choice(planted)
            r = rng.random()
            if r < 0.10 and len(planted) > 1:
                # Two planted groups seen as one.
                other = rng.choice([g for g in planted if g is not base])
                pool = base + other
            else:
                pool = list(base)
            size = rng.randint(2, min(8, len(pool)))
            members = rng.sample(pool, size)
            if r > 0.85 and len(members) < 8:
                # One outsider from the same class mixed in.
                outsiders = [p for g in planted for p in g if p not in members]
                if outsiders:
                    members.append(rng.choice(outsiders))
            groups.append(members)
        reports.append((inf, groups))

    # Everyone must be named at least once: add each unnamed person to a
    # report of their own planted group (or give it a new group).
    named = [False] * n
    for _, groups in reports:
        for g in groups:
            for p in g:
                named[p] = True
    planted_of = {}
    for groups in classes:
        for g in groups:
            for p in g:
                planted_of[p] = g
    for p in range(n):
        if named[p]:
            continue
        home_group = planted_of[p]
        placed = False
        for _, groups in reports:
            for g in groups:
                if len(g) < 8 and g[0] in home_group and p not in g:
                    g.insert(rng.randint(0, len(g)), p)
                    placed = True
                    break
            if placed:
                break
        if not placed:
            partner = rng.choice([q for q in home_group if q != p] or [p])
            roomy = [r for r in reports if len(r[1]) < 8] or reports
            rng.choice(roomy)[1].append([p, partner])
        named[p] = True
    return names, reports, class_of


def plant_classes(rng, n):
    """Classes of 24..32 (one below 48 persons), each split into planted
    groups of 3..8; returns the classes and each person's planted group."""
    names = make_names(rng, n)
    order = list(range(n))
    rng.shuffle(order)
    class_sizes = split_sizes(rng, n, 24, 32) if n >= 48 else [n]
    classes = []
    planted = [0] * n
    pos = 0
    number = 0
    for cs in class_sizes:
        members = order[pos:pos + cs]
        pos += cs
        groups = []
        gpos = 0
        for gs in split_sizes(rng, cs, 3, 8):
            number += 1
            group = members[gpos:gpos + gs]
            gpos += gs
            for p in group:
                planted[p] = number
            groups.append(group)
        classes.append(groups)
    return names, classes, planted


def name_everyone(rng, n, reports, partners_of):
    """Adds every person no report names, with a partner, as a new group of
    a random report."""
    named = [False] * n
    for _, groups in reports:
        for g in groups:
            for p in g:
                named[p] = True
    for p in range(n):
        if not named[p]:
            partner = rng.choice([q for q in partners_of(p) if q != p])
            rng.choice(reports)[1].append([p, partner])


def generate_planted(n, seed):
    rng = random.Random(seed)
    names, classes, planted = plant_classes(rng, n)
    members_of = {}
    informants = []
    for ci, groups in enumerate(classes):
        class_members = sorted(p for g in groups for p in g)
        for p in class_members:
            members_of[p] = (ci, class_members)
        informants += sorted(rng.sample(class_members, max(1, round(0.6 * len(class_members)))))
    reports = []
    for inf in informants:
        ci, class_members = members_of[inf]
        groups = []
        for _ in range(rng.randint(3, 8)):
            base = rng.choice(classes[ci])
            members = rng.sample(base, rng.randint(2, len(base)))
            if rng.random() < 0.10:
                outsiders = [p for p in class_members if p not in base]
                if outsiders:
                    members.append(rng.choice(outsiders))
            groups.append(members)
        reports.append((inf, groups))
    by_group = {}
    for p in range(n):
        by_group.setdefault(planted[p], []).append(p)
    name_everyone(rng, n, reports, lambda p: by_group[planted[p]])
    return names, reports, planted


def generate_random(n, seed):
    rng = random.Random(seed)
    names = make_names(rng, n)
    informants = sorted(rng.sample(range(n), max(1, round(0.6 * n))))
    reports = []
    for inf in informants:
        groups = [rng.sample(range(n), rng.randint(2, min(8, n)))
                  for _ in range(rng.randint(3, 8))]
        reports.append((inf, groups))
    name_everyone(rng, n, reports, lambda p: range(n))
    return names, reports, [0] * n


def render(n, seed, names, reports, class_of=None):
    lines = [
        "# social-cognitive-map interviews, generated sample",
        "# %d persons, seed %d; one line per group, I starts an informant" % (n, seed),
    ]
    if class_of is None:
        lines.append("T SCHOOL%d" % n)
    comment_every = max(1, len(reports) // 4)
    current = None
    for i, (inf, groups) in enumerate(reports):
        if i > 0 and i % comment_every == 0:
            lines.append("# interviewer %d" % (i // comment_every + 1))
        if class_of is not None and class_of[inf] != current:
            current = class_of[inf]
            lines.append("T CLASS%02d" % (current + 1))
        lines.append("I " + names[inf])
        for g in groups:
            lines.append("G " + " ".join(names[p] for p in g))
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


USAGE = ("usage: generate_sample.py [--mode school|planted|random] [--truth FILE] "
         "[--class-headers] N SEED OUTPUT_FILE\n")


def main(argv):
    args = argv[1:]
    mode = "school"
    truth = None
    class_headers = False
    while len(args) > 3 and args[0] in ("--mode", "--truth", "--class-headers"):
        if args[0] == "--class-headers":
            class_headers = True
            args = args[1:]
            continue
        if args[0] == "--mode":
            mode = args[1]
        else:
            truth = args[1]
        args = args[2:]
    if len(args) != 3 or mode not in ("school", "planted", "random"):
        sys.stderr.write(USAGE)
        return 2
    n = int(args[0])
    seed = int(args[1])
    if n < 6:
        sys.stderr.write("N must be at least 6\n")
        return 2
    class_of = None
    if mode == "school":
        names, reports, class_of = generate(n, seed)
        planted = None
    elif mode == "planted":
        names, reports, planted = generate_planted(n, seed)
    else:
        names, reports, planted = generate_random(n, seed)
    with open(args[2], "wb") as f:
        f.write(render(n, seed, names, reports, class_of if class_headers else None))
    if truth is not None:
        if planted is None:
            sys.stderr.write("--truth needs --mode planted or random\n")
            return 2
        with open(truth, "w") as f:
            for p in range(n):
                f.write("%s %d\n" % (names[p], planted[p]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
