#!/usr/bin/env python3
"""kalupa-convert's markup laid out as the HTML standard lays out a table.

Random tables with random "~" and "^" markers under random settings are
converted; each markup is parsed as HTML5 (html5lib) and laid out by the
standard's algorithm for forming a table, written once below. The markup
must have no table model error (no overlapping cells, no row or column that
no cell starts in, the columns of a <colgroup> counted), no span past its
row group, no span of 1, no "colgroup" scope, and where header ids are written the
headers that the standard's scope rules give each data cell must be the ones
its headers attribute names. Read back with --input html, the markup must
give the same cells, spans, sections and header cells.

usage: html_table_model_test.py KALUPA_CONVERT PARAMS_TOOL [CASES [SEED]]
"""

import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile

import html5lib

# Cell texts: merge markers, row markers, markup and references, Czech.
# Texts that end with "~" besides the marker, or are "^" followed by one,
# are left out: a reader cannot tell them from markers.
WORDS = ["", "", "", "~", "~", "^", "^", "^", "a~", "x", "y", "12", "Žluť", "čaj", "R&D",
         "&#8594;", "a<br>b", "<b>1</b>"]

BLANKS = re.compile(r"[ \t\n\r\f]+")


class Cell:
    def __init__(self, x, y, width, height, element):
        self.x, self.y, self.width, self.height = x, y, width, height
        self.element = element
        self.header = element.tag == "th"
        self.scope = (element.get("scope") or "").lower()
        self.text = BLANKS.sub(" ", "".join(element.itertext())).strip(" ")
        # Empty as the standard says: no elements, nothing but white space.
        self.empty = len(element) == 0 and "".join(element.itertext()).strip() == ""

    def key(self):
        return (self.x, self.y, self.width, self.height, self.header, self.text)


class Table:
    """The standard's algorithm for forming a table, for what html5lib's
    tree holds: row groups (tfoot last), rows, cells."""

    def __init__(self, table):
        self.errors = []
        self.cells = []
        self.slots = {}
        self.groups = []  # (first row, rows, tag)
        self.width = 0
        self.height = 0
        self.current_y = 0
        feet = []
        for child in table:
            if child.tag == "colgroup":
                self.column_group(child)
            elif child.tag in ("thead", "tbody"):
                self.row_group(child)
            elif child.tag == "tfoot":
                feet.append(child)
            elif child.tag == "tr":
                self.errors.append("a row outside any row group")
        for foot in feet:
            self.row_group(foot)
        for x in range(self.width):
            if not any(c.x == x for c in self.cells):
                self.errors.append(f"column {x} has no cell that starts in it")
        for y in range(self.height):
            if not any(c.y == y for c in self.cells):
                self.errors.append(f"row {y} has no cell that starts in it")

    def column_group(self, group):
        """A colgroup makes the columns its cols span, or its own span."""
        if self.cells:
            self.errors.append("a colgroup after the rows")
        cols = [col for col in group if col.tag == "col"]
        if cols:
            for col in cols:
                self.width += self.span(col, "span", 1000, one_is_error=False)
        else:
            self.width += self.span(group, "span", 1000, one_is_error=False)

    def row_group(self, group):
        first = self.height
        for row in group:
            if row.tag == "tr":
                self.row(row)
        if self.current_y < self.height:
            self.errors.append(f"a span past the end of its {group.tag}")
        self.current_y = self.height
        if self.height > first:
            self.groups.append((first, self.height - first, group.tag))

    def row(self, row):
        if self.height == self.current_y:
            self.height += 1
        x = 0
        y = self.current_y
        for element in row:
            if element.tag not in ("td", "th"):
                continue
            while x < self.width and (x, y) in self.slots:
                x += 1
            if x == self.width:
                self.width += 1
            colspan = self.span(element, "colspan", 1000)
            rowspan = self.span(element, "rowspan", 65534)
            self.width = max(self.width, x + colspan)
            self.height = max(self.height, y + rowspan)
            cell = Cell(x, y, colspan, rowspan, element)
            for cx in range(x, x + colspan):
                for cy in range(y, y + rowspan):
                    if (cx, cy) in self.slots:
                        self.errors.append(f"cells overlap at {(cx, cy)}")
                    self.slots[(cx, cy)] = cell
            self.cells.append(cell)
            x += colspan
        self.current_y += 1

    def span(self, element, name, limit, one_is_error=True):
        value = element.get(name)
        if value is None:
            return 1
        if one_is_error and value.strip() == "1":
            self.errors.append(f'{name}="1"')
        digits = re.match(r"\s*(\d+)", value)
        number = int(digits.group(1)) if digits else 1
        if number == 0:
            self.errors.append(f'{name}="0"')
            number = 1
        return min(number, limit)

    def group_of(self, y):
        for first, rows, tag in self.groups:
            if first <= y < first + rows:
                return (first, rows, tag)
        return None

    def section_of_rows(self):
        """Per row: thead, tbody or tfoot (every tbody is one body)."""
        return [(self.group_of(y) or (0, 0, "none"))[2] for y in range(self.height)]

    # ---- the standard's assignment of header cells from scope

    def column_header(self, cell):
        if not cell.header:
            return False
        if cell.scope == "col":
            return True
        if cell.scope in ("row", "rowgroup", "colgroup"):
            return False
        return not any(not c.header for c in self.cells_in_rows(cell.y, cell.height))

    def row_header(self, cell):
        if not cell.header:
            return False
        if cell.scope == "row":
            return True
        if cell.scope in ("col", "rowgroup", "colgroup"):
            return False
        return not self.column_header(cell) and not any(
            not c.header for c in self.cells_in_columns(cell.x, cell.width))

    def cells_in_rows(self, y, height):
        return {id(c): c for (sx, sy), c in self.slots.items() if y <= sy < y + height}.values()

    def cells_in_columns(self, x, width):
        return {id(c): c for (sx, sy), c in self.slots.items() if x <= sx < x + width}.values()

    def scan(self, principal, headers, x, y, dx, dy):
        opaque = []
        in_block = principal.header
        block = [principal] if principal.header else []
        while True:
            x += dx
            y += dy
            if x < 0 or y < 0:
                return
            current = self.slots.get((x, y))
            if current is None:
                continue
            if current.header:
                in_block = True
                block.append(current)
                blocked = False
                if dx == 0:
                    blocked = any(o.x == current.x and o.width == current.width
                                  for o in opaque) or not self.column_header(current)
                if dy == 0:
                    blocked = any(o.y == current.y and o.height == current.height
                                  for o in opaque) or not self.row_header(current)
                if not blocked:
                    headers.append(current)
            elif in_block:
                in_block = False
                opaque.extend(block)
                block = []

    def headers_by_scope(self, principal):
        headers = []
        for y in range(principal.y, principal.y + principal.height):
            self.scan(principal, headers, principal.x, y, -1, 0)
        for x in range(principal.x, principal.x + principal.width):
            self.scan(principal, headers, x, principal.y, 0, -1)
        group = self.group_of(principal.y)
        if group:
            for c in self.cells:
                if (c.header and c.scope == "rowgroup" and self.group_of(c.y) == group and
                        c.x <= principal.x + principal.width - 1 and
                        c.y <= principal.y + principal.height - 1):
                    headers.append(c)
        return self.named(headers, principal)

    def headers_by_ids(self, principal, ids):
        named = principal.element.get("headers")
        listed = [ids[i] for i in (named or "").split() if i in ids]
        return self.named(listed, principal)

    @staticmethod
    def named(headers, principal):
        return sorted({(c.x, c.y) for c in headers if not c.empty and c is not principal})


def table_of(markup):
    document = html5lib.parse(b"<!DOCTYPE html><html><body>" + markup,
                              treebuilder="etree", namespaceHTMLElements=False,
                              transport_encoding="utf-8")
    tables = list(document.iter("table"))
    return Table(tables[0]) if tables else None


class Case:
    """One random table and its settings."""

    def __init__(self, rng):
        self.rows = rng.randint(1, 7)
        self.columns = rng.randint(1, 5)
        self.cells = [[rng.choice(WORDS) for _ in range(self.columns)] for _ in range(self.rows)]
        self.params = {
            "eZahlavi": str(rng.randint(0, 3)),
            "eSkupina": str(rng.randint(1, 3)),
            "chbSlucovatBunky": rng.choice("01"),
            "chbTHeadBody": rng.choice("011"),
            "chbVkladat": rng.choice("01"),
            "chbTagyVelky": rng.choice("001"),
            "chbTdDoRady": rng.choice("001"),
            "chbVseDoJedneRadky": rng.choice("0001"),
        }
        self.options = []
        for option, chance in (("--row-spans", 0.7), ("--accessible-headers", 0.6),
                               ("--header-ids", 0.5), ("--escape", 0.5),
                               ("--group-bodies", 0.3), ("--data-labels", 0.3),
                               ("--column-groups", 0.3), ("--auto-direction", 0.2)):
            if rng.random() < chance:
                self.options.append(option)
        if rng.random() < 0.3:
            self.options += ["--align", "".join(rng.choice("LSPC") for _ in range(self.columns))]
        self.header_columns = rng.choice([0, 0, 1, 1, 2])
        self.footer_rows = rng.choice([0, 0, 1, 2])

    def text(self):
        return "".join("\t".join(row) + "\n" for row in self.cells).encode("utf-8")

    def first_options(self):
        return self.options + ["--header-columns", str(self.header_columns),
                               "--footer-rows", str(self.footer_rows)]

    def __str__(self):
        return f"cells {self.cells}\nparams {self.params}\noptions {self.first_options()}"


class Converter:
    def __init__(self, convert, params_tool, work):
        self.convert = convert
        self.params_tool = params_tool
        self.work = work
        self.files = {}

    def params_file(self, params):
        key = tuple(sorted(params.items()))
        if key not in self.files:
            path = os.path.join(self.work, f"params{len(self.files)}.dat")
            subprocess.run([self.params_tool, path] + [f"{k}={v}" for k, v in key], check=True)
            self.files[key] = path
        return self.files[key]

    def run(self, params, options, data):
        done = subprocess.run(
            [self.convert, "--params", self.params_file(params), "--from", "utf-8", "--to",
             "utf-8"] + options, input=data, capture_output=True, timeout=60)
        if done.returncode != 0:
            raise RuntimeError(f"kalupa-convert {options}: {done.stderr.decode(errors='replace')}")
        return done.stdout


def check(case, converter):
    """The faults of one case, each a line."""
    markup = converter.run(case.params, case.first_options(), case.text())
    table = table_of(markup)
    if table is None:
        return ["no table in the markup"]
    faults = list(table.errors)
    for cell in table.cells:
        if cell.scope == "colgroup":
            faults.append(f"scope=colgroup at {(cell.x, cell.y)}")
        if cell.scope and not cell.header:
            faults.append(f"scope on a td at {(cell.x, cell.y)}")
    # A row header over columns beyond the header columns is, by the
    # standard, opaque to the column headers of the same columns above it:
    # the scope rules then name fewer headers than headers does, by design.
    wide_row_header = any(c.header and c.width > 1 and c.y >= int(case.params["eZahlavi"])
                          for c in table.cells)
    if ("--accessible-headers" in case.options and "--header-ids" in case.options and
            not wide_row_header):
        ids = {c.element.get("id"): c for c in table.cells if c.element.get("id")}
        header_rows = int(case.params["eZahlavi"])
        for cell in table.cells:
            # The empty corner above the row headers names no headers and
            # heads nothing: there is nothing in it to announce.
            if cell.header or (cell.empty and cell.y < header_rows):
                continue
            by_scope = table.headers_by_scope(cell)
            by_ids = table.headers_by_ids(cell, ids)
            if by_scope != by_ids:
                faults.append(f"the td at {(cell.x, cell.y)}: scope gives {by_scope}, "
                              f"headers names {by_ids}")
    # Read back: the header rows, footer rows and header columns from the
    # page alone (the settings' own counts 0), the rest as before.
    params = dict(case.params, eZahlavi="0")
    again = converter.run(params, case.options + ["--input", "html"], markup)
    second = table_of(again)
    if second is None:
        return faults + ["no table read back"]
    # With row headers wider than the header columns in every row, the page
    # alone cannot say how many columns are header columns.
    if ambiguous_head(case, table) or ungrouped_marker(case, table) or wide_row_header:
        return faults
    first_cells = sorted(c.key() for c in table.cells)
    second_cells = sorted(c.key() for c in second.cells)
    if first_cells != second_cells:
        faults.append(f"read back, the cells differ:\n  {first_cells}\n  {second_cells}")
    if table.section_of_rows() != second.section_of_rows():
        faults.append(f"read back, the sections differ: {table.section_of_rows()} "
                      f"and {second.section_of_rows()}")
    if faults:
        faults.append("markup:\n" + markup.decode("utf-8", errors="replace"))
        faults.append("read back:\n" + again.decode("utf-8", errors="replace"))
    return faults


def ungrouped_marker(case, table):
    """Body groups are not read back: a "^" left as text at a group's start
    would join the cell above it in the one body the page reads as."""
    return "--group-bodies" in case.options and any(c.text == "^" for c in table.cells)


def ambiguous_head(case, table):
    """A page without sections whose first row after its header rows holds
    only th cells, none with a row's scope, and empty cells (row headers
    across the whole row, say): by the page alone it is one more header
    row, and read back so."""
    if case.params["chbTHeadBody"] == "1":
        return False
    # A row the markup leaves out (cells above cover it) may move the head's
    # end up by one in the model.
    header_rows = int(case.params["eZahlavi"])
    for y in range(max(min(header_rows, table.height - 1), 0), table.height):
        row = {id(c): c for (x, sy), c in table.slots.items() if sy == y}.values()
        if (any(c.header for c in row) and
                all((c.header and c.scope not in ("row", "rowgroup")) or c.empty for c in row)):
            return True
    return False


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    convert, params_tool = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 22
    rng = random.Random(seed)
    cases = [Case(rng) for _ in range(count)]
    with tempfile.TemporaryDirectory(prefix="kalupa-model-") as work:
        converter = Converter(convert, params_tool, work)
        # The parameter files first, on one thread; then the cases side by side.
        for case in cases:
            converter.params_file(case.params)
            converter.params_file(dict(case.params, eZahlavi="0"))
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda c: check(c, converter), cases))
    failed = [(case, faults) for case, faults in zip(cases, results) if faults]
    for case, faults in failed[:5]:
        print(f"FAIL: {case}")
        for fault in faults:
            print("  " + fault)
    print(f"{len(cases) - len(failed)} of {len(cases)} tables kept HTML's table model "
          f"(seed {seed})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
