"""Runs the reading recipes of docs/tables.md in a folder of tables and checks
what they read: the numeric columns are numbers, the text columns text, and
the study table holds every file's rows after its file, each person with
their class.

    check_recipes.py FOLDER TABLES_MD python|r ROWS

FOLDER holds class3a.dat's tables and the study tables of a --combined study
run; ROWS is the number of persons rows the study table must hold. Exit 0
when everything agrees, 1 when something does not, 3 when the reader is
missing (the test is then skipped).
"""
import os
import shutil
import subprocess
import sys


def recipe(markdown, heading):
    """The indented lines after the line `    # heading`, up to a blank line."""
    lines = open(markdown, encoding="utf-8").read().split("\n")
    start = lines.index("    " + heading) + 1
    block = []
    for line in lines[start:]:
        if not line.strip():
            break
        block.append(line[4:])
    return "\n".join(block) + "\n"


def check_python(folder, markdown, rows):
    try:
        import pandas  # noqa: F401
        import networkx  # noqa: F401
    except ImportError as missing:
        print("skipped: %s" % missing)
        return 3
    names = {}
    os.chdir(folder)
    exec(recipe(markdown, "# Python"), names)
    failures = []

    def numeric(table, column):
        if table[column].dtype.kind not in "if":
            failures.append("%s is %s, not a number" % (column, table[column].dtype))

    for column in ("slot", "nominations", "cooccurrences", "group", "relative_centrality"):
        numeric(names["persons"], column)
        numeric(names["study"], column)
    for column in ("together", "cp", "ex", "z", "pj", "pb", "exact_p", "q_value", "holm_p"):
        numeric(names["pairs"], column)
    for column in ("size", "base", "centrality_value"):
        numeric(names["groups"], column)
    study = names["study"]
    # The persons table has its own class column: only the file leads.
    if list(study.columns[:3]) != ["file", "slot", "name"] or study.columns[-1] != "class":
        failures.append("study columns %s" % list(study.columns))
    if len(study) != rows:
        failures.append("study rows %d, not %d" % (len(study), rows))
    if not all(isinstance(name, str) for name in study["name"]):
        failures.append("a study name is not text")
    if names["ties"].number_of_nodes() != len(names["persons"]):
        failures.append("graph nodes %d" % names["ties"].number_of_nodes())
    for line in failures:
        print(line)
    return 1 if failures else 0


def check_r(folder, markdown, rows):
    rscript = shutil.which("Rscript")
    if rscript is None:
        print("skipped: Rscript is not installed")
        return 3
    script = recipe(markdown, "# R") + (
        "stopifnot(is.numeric(persons$relative_centrality), is.numeric(pairs$exact_p),\n"
        "          is.numeric(study$relative_centrality), is.character(study$name),\n"
        "          identical(names(study)[1:3], c('file', 'slot', 'name')),\n"
        "          identical(names(study)[ncol(study)], 'class'), nrow(study) == %d)\n" % rows)
    done = subprocess.run([rscript, "-e", script], cwd=folder, capture_output=True, text=True)
    print(done.stdout + done.stderr)
    return 0 if done.returncode == 0 else 1


def main():
    folder, markdown, reader, rows = sys.argv[1:5]
    check = check_python if reader == "python" else check_r
    return check(folder, os.path.abspath(markdown), int(rows))


if __name__ == "__main__":
    sys.exit(main())
