#!/usr/bin/python3
"""A data file of random groups: 2000 persons (Q1 .. Q2000) in one class,
records of 2 to 8 members drawn at random (seed 2109), an informant every 20
records, until the file holds MB million bytes. The files of
bench/memory_bench.sh (24 MB) and bench/check_time_bench.sh (24 to 300 MB).

    generate_random_groups.py FILE MB
"""

import random
import sys


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: generate_random_groups.py FILE MB\n")
        return 2
    rng = random.Random(2109)
    names = ["Q%d" % i for i in range(1, 2001)]
    limit = int(argv[2]) * 1_000_000
    size = 0
    with open(argv[1], "w") as out:
        out.write("T MANY\n")
        informant = 0
        while size < limit:
            if informant % 20 == 0:
                line = "I %d\n" % (informant // 20 + 1)
                out.write(line)
                size += len(line)
            informant += 1
            line = "G " + " ".join(rng.sample(names, rng.randint(2, 8))) + "\n"
            out.write(line)
            size += len(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
