"""Read the tables of one command-line run with the programs researchers use
and compare them with the main report of the same run.

    check_tables.py FOLDER BASE SUFFIX

FOLDER holds the result files of a statistics run with matrices and tables;
BASE is the run's base name, SUFFIX its level and criterion ("05E"). The
report is read independently of quorvane's code: the per-nominee lines give
every person's counts, the statistics grid gives every ordered pair's
co-occurrences and marks. pandas reads the CSV tables, networkx the GraphML
graph. Prints one line per failed check and exits 1 if any failed.
"""

import math
import os
import re
import sys

import networkx
import numpy
import pandas
from reference_common import text_cells

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read_report(path):
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("latin-1")
    lines = text.split("\r\n")
    persons = []
    nominee = re.compile(r"^N =\s*(\d+)   NAME = (.*)$")
    counts = re.compile(r"NUM GRP NOM =\s*(\d+)\s+NUM CO-OCCURENCES =\s*(\d+)")
    i = 0
    while i < len(lines):
        m = nominee.match(lines[i])
        if m:
            rest = m.group(2)
            c = counts.search(rest)
            if c:
                name = rest[: c.start()].rstrip(" ")
            else:
                name = rest
                i += 1
                c = counts.search(lines[i])
            persons.append((int(m.group(1)), name, int(c.group(1)), int(c.group(2))))
        i += 1
    groups = int(re.search(r"NUMBER OF GROUPS REPORTED=\s*(\d+)", text).group(1))
    grid = text[text.rfind("\f\r\n") + 3:].split("\r\n")
    return persons, groups, grid


def read_grid(grid, n):
    """Every ordered pair (x, y) of slots: (co-occurrences, z mark, p mark)."""
    pairs = {}
    page_line = re.compile(r" PAGE:\s*(\d+) OF\s*(\d+) HOR $")
    row_page = 0
    last_column_page = 0
    line = 0
    while line + 3 <= len(grid):
        m = page_line.search(grid[line])
        if not m:
            line += 1
            continue
        column_page = int(m.group(1))
        if column_page != last_column_page:
            row_page = 0
            last_column_page = column_page
        row_page += 1
        ys = list(range(20 * (column_page - 1) + 1, min(20 * column_page, n) + 1))
        block_line = line + 3
        for b in range(8):
            x = 8 * (row_page - 1) + b + 1
            rows = grid[block_line: block_line + 6]
            block_line += 7
            if x > n:
                continue
            name_width = rows[0].index(" " * 8) + 8 if ys else 0
            label_widths = [name_width, 9, 9, 9, 9, 10]
            cells = []
            for s in range(6):
                position = label_widths[s]
                row_cells = {}
                for y in ys:
                    width = 6 if y == x else 7
                    row_cells[y] = rows[s][position: position + width]
                    position += width
                cells.append(row_cells)
            for y in ys:
                if y == x:
                    continue
                together = int(cells[0][y])
                z_mark = cells[3][y].startswith(">")
                p_mark = cells[5][y].startswith(">>")
                pairs[(x, y)] = (together, z_mark, p_mark)
        line = block_line
    return pairs


def main():
    folder, base, suffix = sys.argv[1:4]
    persons, groups, grid = read_report(os.path.join(folder, base + "_1_NET_OUT_" + suffix + ".txt"))
    n = len(persons)
    check(n > 0, "the report lists no nominee")
    names = {slot: name for slot, name, _, _ in persons}
    pairs = read_grid(grid, n)
    check(len(pairs) == n * (n - 1), "the grid holds %d pairs, not %d" % (len(pairs), n * (n - 1)))

    text_columns = {"name": str, "x": str, "y": str}
    people = text_cells(pandas.read_csv(os.path.join(folder, base + "_PERSONS_" + suffix + ".csv"),
                                        dtype=text_columns, keep_default_na=False, encoding="latin-1"))
    check(list(people.columns[:4]) == ["slot", "name", "nominations", "cooccurrences"],
          "persons columns: %s" % list(people.columns))
    check(len(people) == n, "persons rows: %d, report: %d" % (len(people), n))
    for row, (slot, name, nominations, cooccurrences) in zip(people.itertuples(), persons):
        check((row.slot, row.name, row.nominations, row.cooccurrences)
              == (slot, name, nominations, cooccurrences),
              "person %r: table %r" % ((slot, name, nominations, cooccurrences),
                                       (row.slot, row.name, row.nominations, row.cooccurrences)))
    nominations_of = {slot: nominations for slot, _, nominations, _ in persons}

    table = text_cells(pandas.read_csv(os.path.join(folder, base + "_PAIRS_" + suffix + ".csv"),
                            dtype=text_columns, keep_default_na=False, na_values=[""],
                            encoding="latin-1"))
    expected = ["x", "y", "together", "x_nominations", "y_nominations", "groups", "cp", "ex", "z",
                "pj", "pb", "z_significant", "p_significant"]
    check(list(table.columns[:13]) == expected, "pairs columns: %s" % list(table.columns))
    slot_of = {name: slot for slot, name in names.items()}
    seen = set()
    for row in table.itertuples():
        key = (slot_of.get(row.x), slot_of.get(row.y))
        check(key in pairs, "pair %s-%s is not in the grid" % (row.x, row.y))
        if key not in pairs:
            continue
        seen.add(key)
        together, z_mark, p_mark = pairs[key]
        check(row.together == together >= 1, "pair %s-%s: together %d, grid %d"
              % (row.x, row.y, row.together, together))
        check(row.x_nominations == nominations_of[key[0]] and row.y_nominations == nominations_of[key[1]],
              "pair %s-%s: nominations" % (row.x, row.y))
        check(row.groups == groups, "pair %s-%s: groups %d" % (row.x, row.y, row.groups))
        check(bool(row.z_significant) == z_mark and bool(row.p_significant) == p_mark,
              "pair %s-%s: flags %d %d, marks %s %s" % (row.x, row.y, row.z_significant,
                                                        row.p_significant, z_mark, p_mark))
        cp = numpy.float32(row.together / row.x_nominations)
        ex = numpy.float32(row.y_nominations / row.groups)
        check(numpy.float32(row.cp) == cp, "pair %s-%s: cp %r, not %r" % (row.x, row.y, row.cp, cp))
        check(numpy.float32(row.ex) == ex, "pair %s-%s: ex %r, not %r" % (row.x, row.y, row.ex, ex))
    for key, (together, _, _) in pairs.items():
        check(together == 0 or key in seen, "pair %s-%s of the grid is not in the table"
              % (names[key[0]], names[key[1]]))

    graph = networkx.read_graphml(os.path.join(folder, base + "_TIES_" + suffix + ".graphml"))
    check(graph.is_directed(), "the graph is not directed")
    check(graph.number_of_nodes() == n, "graph nodes: %d" % graph.number_of_nodes())
    for slot, name, nominations, cooccurrences in persons:
        node = graph.nodes.get("p%d" % slot)
        check(node is not None, "node p%d missing" % slot)
        if node is None:
            continue
        check(isinstance(node["name"], str) and isinstance(node["nominations"], int)
              and isinstance(node["cooccurrences"], int), "node p%d attribute types" % slot)
        check((node["nominations"], node["cooccurrences"]) == (nominations, cooccurrences),
              "node p%d counts" % slot)
    marked = {key for key, (_, z, p) in pairs.items() if z or p}
    edges = {(int(a[1:]), int(b[1:])) for a, b in graph.edges()}
    legacy_edges = {(int(a[1:]), int(b[1:])) for a, b, d in graph.edges(data=True)
                    if d["z_significant"] or d["p_significant"]}
    check(legacy_edges == marked, "graph's marked edges differ from the grid's marks: %d vs %d"
          % (len(legacy_edges), len(marked)))
    for a, b, d in graph.edges(data=True):
        check(isinstance(d["together"], int) and isinstance(d["cp"], float)
              and isinstance(d["z_significant"], bool), "edge %s-%s attribute types" % (a, b))
    isolates = [slot for slot in names if all(slot not in e for e in edges)]
    check(all(graph.has_node("p%d" % s) for s in isolates), "isolates missing")

    for line in failures[:40]:
        print(line)
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("tables agree with the report: %d persons, %d pair rows, %d edges, %d isolates"
          % (n, len(table), graph.number_of_edges(), len(isolates)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
