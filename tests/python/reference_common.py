"""What the reference scripts of the tests share: importing a module that
may be missing (the test then reports itself skipped) and reading back the
tables' text cells."""

import importlib
import sys


def need(module):
    """The module, or "missing MODULE" and exit status 3 when it is not
    installed, so that the test reports itself skipped."""
    try:
        return importlib.import_module(module)
    except ImportError:
        print("missing " + module)
        sys.exit(3)


def text_cells(table, columns=("name", "x", "y", "members")):
    """The tables quote a text cell that a spreadsheet would take for a
    formula behind one apostrophe (and one that begins with an apostrophe):
    removing it gives the text back."""
    for column in columns:
        if column in table.columns:
            table[column] = table[column].map(
                lambda v: v[1:] if isinstance(v, str) and v.startswith("'") else v)
    return table
