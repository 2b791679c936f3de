#!/usr/bin/env python3
"""The preview page in a real browser: markup of a grid with merged cells is
written by WritePreviewPage between a text before and a text after the table,
headless Chromium loads it, and the DOM it builds has the grid's rows, cells
and colspans, with the Czech letters intact. Pages without a charset of their
own, in Windows-1250 and in UTF-8, show Czech letters and characters beyond
Windows-1250 (written as references) as they are.

usage: browser_page_test.py E2E_TOOL KALUPA_CONVERT [CHROMIUM]
"""

import html.parser
import os
import shutil
import subprocess
import sys
import tempfile

from xsession import SKIP, Checks

# Data rows of the grid; the first is the header row.
GRID = [
    ["Přehled cen~", "", ""],
    ["Zboží", "Cena", "~"],
    ["Žluťoučký kůň", "", "1 200"],
    ["Čaj~", "", "35"],
    ["a", "~", "~"],
]
BEFORE = '<html><head><meta charset="windows-1250"><title>Test</title></head><body>\n<p id="pred">Text před tabulkou</p>\n'
AFTER = '<p id="za">Text za tabulkou</p>\n</body></html>'
# Short enough that a browser left to guess gets the Czech letters wrong.
SHORT = [["Zboží", "Cena"], ["Cena: 12 Kč, šířka", "→ Ж"]]


def merge_span(row, b):
    """Columns a cell covers (0: no colspan), as the merging rules say."""
    last = len(row) - 1
    text = row[b]
    if b == last or text == "":
        return 0
    if text.endswith("~"):
        covered = lambda t: t == ""
    elif row[b + 1] == "~":
        covered = lambda t: t == "~"
    else:
        return 0
    span, k = 1, b + 1
    while k <= last and covered(row[k]):
        span, k = span + 1, k + 1
    return span


def expected_rows():
    rows = []
    for j, row in enumerate(GRID):
        cells, b = [], 0
        while b < len(row):
            span = merge_span(row, b)
            text = row[b][:-1] if row[b].endswith("~") else row[b]
            cells.append(("th" if j == 0 else "td", span, text if text else "\xa0"))
            b += max(span, 1)
        rows.append(cells)
    return rows


class TableDom(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.cell, self.tables, self.paragraphs = [], None, 0, {}
        self.in_p = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table":
            self.tables += 1
        elif tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = [tag, int(attrs.get("colspan", 0)), ""]
        elif tag == "p":
            self.in_p = attrs.get("id")
            self.paragraphs[self.in_p] = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(tuple(self.cell))
            self.cell = None
        elif tag == "p":
            self.in_p = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell[2] += data
        elif self.in_p:
            self.paragraphs[self.in_p] += data


def dump_dom(chromium, page, work):
    """Headless Chromium loads the page from a fresh profile in `work` and
    prints the DOM it built; --no-sandbox only when running as root."""
    profile = os.path.join(work, "profile")
    os.mkdir(profile)
    command = [chromium, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               f"--user-data-dir={profile}", "--dump-dom", "file://" + page]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    browser_env = dict(os.environ, HOME=work)
    browser_env.pop("DISPLAY", None)
    return subprocess.run(command, env=browser_env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=120)


def write_page(tool, work, before, markup, after, encoding=None):
    """The page the window's Test writes of `before`, the `markup` and `after`
    (bytes), in the private folder below `work`; its path."""
    parts = []
    for name, data in (("before", before), ("output", markup), ("after", after)):
        parts.append(os.path.join(work, name))
        with open(parts[-1], "wb") as f:
            f.write(data)
    env = dict(os.environ, TMPDIR=work)
    env.pop("XDG_RUNTIME_DIR", None)
    return subprocess.run([tool, "page", *parts, *([encoding] if encoding else [])], env=env,
                          capture_output=True, text=True, check=True, timeout=60).stdout.strip()


def main():
    tool, converter = sys.argv[1:3]
    chromium = sys.argv[3] if len(sys.argv) > 3 else (shutil.which("chromium") or "/usr/bin/chromium")
    if not os.path.exists(chromium):
        print("SKIP: no Chromium")
        return SKIP
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-browser-")
    try:
        params = os.path.join(work, "merge.dat")
        subprocess.run([tool, "params", params, "chbSlucovatBunky=1"], check=True)
        table = "".join("\t".join(row) + "\r\n" for row in GRID)
        markup = subprocess.run([converter, "--params", params], input=table.encode("cp1250"),
                                capture_output=True, check=True, timeout=60).stdout
        page = write_page(tool, work, BEFORE.encode("cp1250"), markup, AFTER.encode("cp1250"))
        checks.equal(page, os.path.join(work, f"kalupa-{os.geteuid()}", "kalupa.html"),
                     "the page is written into the user's private directory")

        dom = dump_dom(chromium, page, work)
        checks.equal(dom.returncode, 0, "Chromium loads the page")
        parser = TableDom()
        parser.feed(dom.stdout.decode("utf-8"))
        checks.equal(parser.tables, 1, "the DOM holds one table")
        got, want = parser.rows, expected_rows()
        checks.equal(len(got), len(want), "one <tr> per row of the grid")
        checks.equal([[c[:2] for c in r] for r in got], [[c[:2] for c in r] for r in want],
                     "cells and colspans of every row as the grid merges them")
        checks.equal(got, want, "cell texts, Czech letters and the filler of empty cells included")
        checks.equal(parser.paragraphs.get("pred"), "Text před tabulkou", "the text before the table")
        checks.equal(parser.paragraphs.get("za"), "Text za tabulkou", "the text after the table")
        with open(page, "rb") as f:
            checks.check(f.read().startswith(BEFORE.replace("\n", "\r\n").encode("cp1250")),
                         "the user's own charset: the page starts with the text before the table")

        # No text around the table: the page names its encoding itself.
        short = "".join("\t".join(row) + "\r\n" for row in SHORT)
        markup = subprocess.run([converter, "--from", "utf-8"], input=short.encode("utf-8"),
                                capture_output=True, check=True, timeout=60).stdout
        checks.check(b"&#8594; &#1046;" in markup, "the converter writes references")
        for encoding in ("windows-1250", "utf-8"):
            page = write_page(tool, work, b"", markup, b"", encoding)
            with open(page, "rb") as f:
                checks.check(f.read().startswith(f'<meta charset="{encoding}">\r\n<center>'.encode()),
                             f"{encoding}: the page's first line names its encoding")
            os.mkdir(os.path.join(work, encoding))
            dom = dump_dom(chromium, page, os.path.join(work, encoding))
            parser = TableDom()
            parser.feed(dom.stdout.decode("utf-8"))
            checks.equal([[c[2] for c in r] for r in parser.rows], SHORT,
                         f"{encoding}: the browser shows the Czech letters, the arrow and the Cyrillic letter")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
