#!/usr/bin/env python3
"""Write the data file of large counts: 2000 persons in 250 planted groups.

    generate_large_counts.py OUTPUT_FILE [SEED] [MEGABYTES]

2000 persons Q1..Q2000 form 250 planted groups of 8 (Q1-Q8, Q9-Q16, ...).
Records are written until the file holds MEGABYTES (default 24) million
bytes: each names a random subset of 2 to 8 members of a random planted
group, and one record in four swaps one of them for a person drawn from
all 2000.  So every pair of a planted group is named together about 1400
times, and most other pairs now and then; a person is in some 2000 groups
of seven sizes, which gives the pair tests tails counted up to 1400 and
more.  An informant line starts every 20 records.  The same SEED (default
3407) always gives the same bytes (random.Random only).
"""

import random
import sys


def main():
    if len(sys.argv) < 2 or len(sys.argv) > 4:
        sys.exit(__doc__)
    path = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 3407
    limit = int(float(sys.argv[3]) * 1_000_000) if len(sys.argv) > 3 else 24_000_000
    rng = random.Random(seed)
    persons = 2000
    size = 8
    groups = persons // size
    names = ["Q%d" % i for i in range(1, persons + 1)]
    written = 0
    records = 0
    with open(path, "w", newline="\n") as out:
        out.write("T LARGE\n")
        while written < limit:
            if records % 20 == 0:
                line = "I %d\n" % (records // 20 + 1)
                out.write(line)
                written += len(line)
            records += 1
            g = rng.randrange(groups)
            members = rng.sample(range(g * size, (g + 1) * size), rng.randint(2, size))
            if rng.random() < 0.25:
                outsider = rng.randrange(persons)
                if outsider not in members:
                    members[rng.randrange(len(members))] = outsider
            line = "G " + " ".join(names[m] for m in sorted(members)) + "\n"
            out.write(line)
            written += len(line)


if __name__ == "__main__":
    main()
