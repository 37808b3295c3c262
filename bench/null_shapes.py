"""Seeded generators of data files for methods_bench.py: structureless
files of many shapes (nothing ties two pupils beyond chance, so a file
should get no group) and files with planted groups, by two generators whose
reports sample the groups differently.

Every function takes a seed and returns the file's text (CR LF lines);
the planted ones also the planted group of each name.
"""

import random

import generate_sample


def _group_size(rng):
    """About a third of the groups of 10 to 14 members, the rest of 2 to 6."""
    return rng.randint(10, 14) if rng.random() < 1.0 / 3.0 else rng.randint(2, 6)


def _lines_of_class(rng, names, pupils, informants, reports_of, size_of, header):
    """One class: `informants` of its pupils, each listing reports_of(k)
    random groups (k: the informant's number 0..), sizes from size_of;
    every pupil is named at least once."""
    lines = ["T " + header]
    named = set()
    chosen = rng.sample(pupils, min(informants, len(pupils)))
    for k, informant in enumerate(chosen):
        lines.append("I " + names[informant])
        for _ in range(reports_of(k)):
            members = rng.sample(pupils, min(len(pupils), size_of()))
            named.update(members)
            lines.append("G " + " ".join(names[p] for p in members))
    for k, p in enumerate(pupils):  # everyone on the roster
        if p not in named:
            lines.append("G " + names[p] + " " + names[pupils[(k + 1) % len(pupils)]])
    return lines


def _file(lines):
    return "\r\n".join(lines) + "\r\n"


def one_busy_informant(seed):
    """28 pupils, 25 informants: the first reports 8 groups, the rest 1."""
    rng = random.Random(seed)
    names = generate_sample.make_names(rng, 28)
    return _file(["# one informant with 8 groups"] + _lines_of_class(
        rng, names, list(range(28)), 25, lambda k: 8 if k == 0 else 1,
        lambda: _group_size(rng), "ROOM"))


def three_active_informants(seed):
    """28 pupils, 25 informants: three report 15 to 20 groups, the rest 1 to 3."""
    rng = random.Random(seed)
    names = generate_sample.make_names(rng, 28)
    return _file(["# three very active informants"] + _lines_of_class(
        rng, names, list(range(28)), 25,
        lambda k: rng.randint(15, 20) if k < 3 else rng.randint(1, 3),
        lambda: _group_size(rng), "ROOM"))


def two_hubs(seed):
    """28 pupils; two hub pupils are each in 80 % of the reports, the other
    members drawn at random."""
    rng = random.Random(seed)
    names = generate_sample.make_names(rng, 28)
    lines = ["# two hub pupils", "T ROOM"]
    named = set()
    for informant in rng.sample(range(28), 25):
        lines.append("I " + names[informant])
        for _ in range(rng.randint(3, 6)):
            members = rng.sample(range(2, 28), rng.randint(2, 6))
            for hub in (0, 1):
                if rng.random() < 0.8:
                    members.append(hub)
            named.update(members)
            lines.append("G " + " ".join(names[p] for p in members))
    for p in range(28):
        if p not in named:
            lines.append("G " + names[p] + " " + names[(p + 1) % 28])
    return _file(lines)


def class_of(size):
    """A structureless class of `size` pupils, 90 % of them informants
    reporting 3 to 6 groups of 2 to a third of the class."""
    def make(seed):
        rng = random.Random(seed)
        names = generate_sample.make_names(rng, size)
        top = max(2, size // 3)
        return _file(["# structureless class of %d" % size] + _lines_of_class(
            rng, names, list(range(size)), max(2, (9 * size) // 10),
            lambda k: rng.randint(3, 6), lambda: rng.randint(2, top), "ROOM"))
    return make


def school_of_mixed_classes(seed):
    """10 structureless classes of 8 to 60 pupils, each headed by a T."""
    rng = random.Random(seed)
    sizes = [rng.randint(8, 60) for _ in range(10)]
    names = generate_sample.make_names(rng, sum(sizes))
    lines = ["# school of 10 classes of 8 to 60"]
    start = 0
    for c, size in enumerate(sizes):
        pupils = list(range(start, start + size))
        top = max(2, size // 3)
        lines += _lines_of_class(rng, names, pupils, max(2, (9 * size) // 10),
                                 lambda k: rng.randint(3, 6), lambda: rng.randint(2, top),
                                 "CLASS%d" % (c + 1))
        start += size
    return _file(lines)


def repeating_informants(seed):
    """28 pupils, 25 informants, each reporting one random group of their
    own 2 to 4 times (and nothing else): no two informants agree."""
    rng = random.Random(seed)
    names = generate_sample.make_names(rng, 28)
    lines = ["# informants repeating their own group", "T ROOM"]
    named = set()
    for informant in rng.sample(range(28), 25):
        lines.append("I " + names[informant])
        members = rng.sample(range(28), rng.randint(2, 6))
        named.update(members)
        for _ in range(rng.randint(2, 4)):
            lines.append("G " + " ".join(names[p] for p in rng.sample(members, len(members))))
    for p in range(28):
        if p not in named:
            lines.append("G " + names[p] + " " + names[(p + 1) % 28])
    return _file(lines)


def partitioning_informants(seed):
    """28 pupils, 25 informants, each dividing a random two thirds of the
    class into disjoint groups of 2 to 6, as a pupil who sorts the class
    would."""
    rng = random.Random(seed)
    names = generate_sample.make_names(rng, 28)
    lines = ["# informants partitioning the class", "T ROOM"]
    named = set()
    for informant in rng.sample(range(28), 25):
        lines.append("I " + names[informant])
        pupils = rng.sample(range(28), 18)
        at = 0
        for size in generate_sample.split_sizes(rng, 18, 2, 6):
            members = pupils[at:at + size]
            at += size
            named.update(members)
            lines.append("G " + " ".join(names[p] for p in members))
    for p in range(28):
        if p not in named:
            lines.append("G " + names[p] + " " + names[(p + 1) % 28])
    return _file(lines)


def twenty_agreeing_informants(seed):
    """Not a null: 28 pupils, 20 informants each naming the same three
    groups of 4 to 6 (and nothing else); the groups must be found."""
    rng = random.Random(seed)
    names = generate_sample.make_names(rng, 28)
    pupils = rng.sample(range(28), 15)
    groups = [pupils[0:5], pupils[5:10], pupils[10:15]]
    lines = ["# twenty informants naming the same three groups", "T ROOM"]
    for informant in rng.sample(range(28), 20):
        lines.append("I " + names[informant])
        for group in groups:
            lines.append("G " + " ".join(names[p] for p in rng.sample(group, len(group))))
    return _file(lines)


def planted_by_knowledge(seed, classes, size, noise):
    """The second planted generator. Planted groups of 2 to 7; 70 % of each
    class report; an informant reports their own planted group (when in
    one of 2 or more) and 1 to 3 other planted groups, each member reported
    with chance 0.8 (a report keeps at least 2), every reported member
    replaced with chance `noise` by any other pupil of the class (of any
    group, own group included), and one report in 5 is of a random pair
    of classmates. So reports are whole-group recollections with omissions,
    unlike methods_bench's subsets of one planted group of a chosen size."""
    rng = random.Random(seed)
    names = generate_sample.make_names(rng, classes * size)
    truth = {}
    lines = ["# planted by knowledge, seed %d, noise %.2f" % (seed, noise)]
    number = 0
    for c in range(classes):
        pupils = list(range(c * size, (c + 1) * size))
        rng.shuffle(pupils)
        groups = []
        group_of = {}
        at = 0
        for group_size in generate_sample.split_sizes(rng, size, 2, 7):
            groups.append(pupils[at:at + group_size])
            at += group_size
            number += 1
            for p in groups[-1]:
                truth[names[p]] = number
                group_of[p] = len(groups) - 1
        lines.append("T CLASS%d" % (c + 1) if classes > 1 else "T ROOM")
        for informant in sorted(rng.sample(pupils, round(0.7 * size))):
            lines.append("I " + names[informant])
            own = groups[group_of[informant]]
            others = [g for g in groups if g is not own]
            told = rng.sample(others, min(len(others), rng.randint(1, 3)))
            if len(own) >= 2:
                told.append(own)
            for group in told:
                members = [p for p in group if rng.random() < 0.8]
                while len(members) < 2:
                    members = rng.sample(group, 2)
                for i, p in enumerate(members):
                    if rng.random() < noise:
                        choices = [q for q in pupils if q not in members]
                        members[i] = rng.choice(choices)
                lines.append("G " + " ".join(names[p] for p in members))
            if rng.random() < 0.2:
                lines.append("G " + " ".join(names[p] for p in rng.sample(pupils, 2)))
    return _file(lines), truth


def davis_southern_women():
    """The Davis Southern Women incidence (18 women, 14 events) from
    networkx, as one informant naming each event's attendees as a group."""
    import networkx
    graph = networkx.davis_southern_women_graph()
    women = graph.graph["top"]
    events = graph.graph["bottom"]
    lines = ["# Davis Southern Women, each event a group", "I INFORMANT"]
    code = {w: "W%02d" % (k + 1) for k, w in enumerate(women)}
    for event in events:
        present = [code[w] for w in women if graph.has_edge(w, event)]
        lines.append("G " + " ".join(present))
    return _file(lines), code
