#!/usr/bin/env python3
"""Data labels against the table model a browser builds: random tables with
merged cells, row spans, markup and escaping go through kalupa-convert with
--data-labels; Python's HTML parser reads the markup (well-formed, every
element closed), the head's cells are laid out in slots by their colspan and rowspan as HTML's table model lays them out, and
every body and footer cell's data-label must be the texts of the header
cells over its first column, joined with " – ", each header counted once
(a row span covers several rows), none when they are all empty.

usage: data_labels_model_test.py E2E_TOOL KALUPA_CONVERT
"""

import html.parser
import os
import random
import subprocess
import sys
import tempfile

from xsession import Checks

WORDS = ["", "", "~", "^", "a~", "Cena", "Zboží", "<b>tučně</b>", "Ce<i>n</i>a", "a<br>b",
         "R&D", "x\"y", "12 %", "  dvě  mezery ", "~", "^", "Nápoje~", "→"]


class Sections(html.parser.HTMLParser):
    """The rows of each section as the parser reads them: per row its cells,
    each (attributes, the text a reader sees: a line break as a blank,
    blanks collapsed)."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.sections, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag in ("thead", "tbody", "tfoot"):
            self.sections.append((tag, []))
        elif tag == "tr":
            self.sections[-1][1].append([])
        elif tag in ("th", "td"):
            self.cell = (dict(attrs), [])
        elif tag == "br" and self.cell is not None:
            self.cell[1].append(" ")

    def handle_endtag(self, tag):
        if tag in ("th", "td") and self.cell is not None:
            attrs, parts = self.cell
            self.sections[-1][1][-1].append((attrs, " ".join("".join(parts).split())))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell[1].append(data)


def layout(rows):
    """Slots of a section's rows: {(row, column): cell index}, by the table
    model: each cell takes the first free slot of its row, its colspan wide
    and its rowspan deep."""
    slots, cells = {}, []
    for r, row in enumerate(rows):
        c = 0
        for cell in row:
            while (r, c) in slots:
                c += 1
            span = int(cell[0].get("colspan", "1"))
            down = int(cell[0].get("rowspan", "1"))
            for dr in range(down):
                for dc in range(span):
                    slots[(r + dr, c + dc)] = len(cells)
            cells.append((cell, c))
            c += span
    return slots, cells


def check_table(checks, markup, name):
    """Compares each body and footer cell's label with the head's; gives the
    number of cells compared."""
    parser = Sections()
    parser.feed(markup.decode("utf-8"))
    heads = [rows for tag, rows in parser.sections if tag == "thead"]
    if not heads:
        return 0
    head_rows = heads[0]
    slots, head_cells = layout(head_rows)
    columns = 1 + max((c for _, c in slots), default=-1)

    def label(column):
        parts, seen = [], set()
        for r in range(len(head_rows)):
            index = slots.get((r, column))
            if index is None or index in seen:
                continue
            seen.add(index)
            text = head_cells[index][0][1]
            if text:
                parts.append(text)
        return " – ".join(parts) if parts else None

    want = [label(c) for c in range(columns)]
    checked = 0
    for tag, rows in parser.sections:
        if tag == "thead":
            continue
        for (attrs, _), column in layout(rows)[1]:
            got = attrs.get("data-label")
            expected = want[column] if column < len(want) else None
            if got != expected:
                checks.equal(got, expected, f"{name}: the label of a cell in column {column + 1}")
                return checked
            checked += 1
    return checked


def main():
    tool, converter = sys.argv[1:3]
    checks = Checks()
    rng = random.Random(20270103)
    with tempfile.TemporaryDirectory(prefix="kalupa-labels-") as work:
        cells = 0
        for round_ in range(150):
            rows = rng.randint(2, 7)
            cols = rng.randint(1, 5)
            header = rng.randint(1, rows - 1)
            table = "".join("\t".join(rng.choice(WORDS) for _ in range(cols)) + "\n"
                            for _ in range(rows))
            merge = rng.randint(0, 1)
            options = ["--data-labels", "--from", "utf-8", "--to", "utf-8"]
            if rng.randint(0, 1):
                options.append("--row-spans")
            if rng.randint(0, 1):
                options.append("--escape")
            if rng.randint(0, 2) == 0:
                options += ["--footer-rows", "1"]
            name = f"round {round_} ({' '.join(options[5:])}, merge {merge}, {header} header rows)"
            # The header count comes from a parameter file of its own.
            path = os.path.join(work, f"h{header}m{merge}.dat")
            if not os.path.exists(path):
                subprocess.run([tool, "params", path, f"chbSlucovatBunky={merge}", "chbVkladat=0",
                                "chbCentrovat=0", f"eZahlavi={header}"], check=True, timeout=60)
            done = subprocess.run([converter, "--params", path, *options],
                                  input=table.encode("utf-8"), capture_output=True, timeout=60)
            if done.returncode != 0:
                checks.check(False, f"{name}: the converter ran ({done.stderr!r})")
                continue
            cells += check_table(checks, done.stdout, name + f"\n{table}")
        checks.check(cells > 0, f"labels compared on {cells} body cells")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
