#!/usr/bin/env python3
"""A table as a spreadsheet copies it, in a real browser: kalupa-convert reads
its quoted multi-line cell whole, escapes the markup characters of the cell
texts and writes a caption; headless Chromium loads the preview page, and the DOM
it builds has the spreadsheet's rows and cells, the caption, the line break
inside the cell, and "a < b" as text.

usage: spreadsheet_page_test.py E2E_TOOL KALUPA_CONVERT [CHROMIUM]
"""

import os
import shutil
import subprocess
import sys
import tempfile

from browser_page_test import TableDom, dump_dom, write_page
from xsession import SKIP, Checks

# LibreOffice Calc's form: LF between rows, the multi-line cell in quotes with
# its inner quotes doubled.
TABLE = 'Nápoj\tPoznámka\nČaj\t"řádek 1\nřádek 2 ""x"""\na < b\tR&D &#8594; <3\n'
CAPTION = "Ceník nápojů"
BEFORE = '<html><head><meta charset="windows-1250"><title>Test</title></head><body>\n'
AFTER = '\n</body></html>'

# (tag, text) of every cell, a line break inside a cell shown as "\n".
WANT = [
    [("th", "Nápoj"), ("th", "Poznámka")],
    [("td", "Čaj"), ("td", 'řádek 1\nřádek 2 "x"')],
    [("td", "a < b"), ("td", "R&D \u2192 <3")],
]


class CaptionedTableDom(TableDom):
    """The table's rows and cells as TableDom reads them, the caption's text,
    and <br> inside a cell as a line break."""

    def __init__(self):
        super().__init__()
        self.caption, self.in_caption = None, False

    def handle_starttag(self, tag, attrs):
        if tag == "caption":
            self.caption, self.in_caption = "", True
        elif tag == "br" and self.cell is not None:
            self.cell[2] += "\n"
        else:
            super().handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        if tag == "caption":
            self.in_caption = False
        else:
            super().handle_endtag(tag)

    def handle_data(self, data):
        if self.in_caption:
            self.caption += data
        else:
            super().handle_data(data)


def main():
    tool, converter = sys.argv[1:3]
    chromium = sys.argv[3] if len(sys.argv) > 3 else (shutil.which("chromium") or "/usr/bin/chromium")
    if not os.path.exists(chromium):
        print("SKIP: no Chromium")
        return SKIP
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-spreadsheet-")
    try:
        params = os.path.join(work, "data_kalupa.dat")
        subprocess.run([tool, "params", params], check=True)
        markup = subprocess.run(
            [converter, "--params", params, "--spreadsheet", "--escape", "--caption", CAPTION],
            input=TABLE.encode("cp1250"), capture_output=True, check=True, timeout=60).stdout
        checks.check(b"&lt;" in markup and b"<br>" in markup, "the markup escapes and keeps <br>")
        page = write_page(tool, work, BEFORE.encode("cp1250"), markup, AFTER.encode("cp1250"))

        dom = dump_dom(chromium, page, work)
        checks.equal(dom.returncode, 0, "Chromium loads the page")
        parser = CaptionedTableDom()
        parser.feed(dom.stdout.decode("utf-8"))
        checks.equal(parser.tables, 1, "the DOM holds one table")
        checks.equal(parser.caption, CAPTION, "the caption, Czech letters intact")
        got = [[(tag, text) for tag, _span, text in row] for row in parser.rows]
        checks.equal(len(got), len(WANT), "one <tr> per spreadsheet row")
        checks.equal([len(r) for r in got], [len(r) for r in WANT], "two cells in every row")
        checks.equal(got, WANT, "cell texts: one cell across the line break, \"a < b\" as text")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
