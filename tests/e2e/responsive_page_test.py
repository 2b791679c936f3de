#!/usr/bin/env python3
"""Tables for phones and for numbers on the HTML5 preview page, in headless
Chromium: at 375 px wide every body row of a table with data labels reads
as "label: value" lines, one under the other, each line's label the ::before
content of its cell; on a desktop the decimal commas of a number column
with padded fractions stand within 1 px of each other. The W3C checker and
axe-core have nothing to report on three realistic tables (a price list
under a merged title, a timetable with row spans, a distance matrix with
row headers) with each option alone and with all of them.

usage: responsive_page_test.py E2E_TOOL KALUPA_CONVERT NPM_DIR [CHROMIUM]
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from web_checks_test import DevTools, preview_page, web_tools
from xsession import SKIP, Checks

PRICE_LIST = [
    ["Ceník čajovny~", "", ""],
    ["Zboží", "Balení", "Cena"],
    ["Čaj zelený", "100 g", "31,5 Kč"],
    ["Káva <b>silná</b>", "250 g", "1 243,00 Kč"],
    ["שוקו", "250 g", "89 Kč"],
    ["Voda", "1 l", "−13,9 Kč"],
]
TIMETABLE = [
    ["Den", "Vlak", "Odjezd", "Jízdné"],
    ["Pondělí", "R 611", "6:05", "120 Kč"],
    ["^", "Os 2301", "7:15", "89,50 Kč"],
    ["Úterý", "R 613", "8:05", "1 120 Kč"],
]
MATRIX = [
    ["Vzdálenost (km)", "Praha", "Brno", "Ostrava"],
    ["Praha", "0", "205,4", "370"],
    ["Brno", "205,4", "0", "170,25"],
    ["Ostrava", "370", "170,25", "0"],
]
# Each fixture: its rows, its parameter file, the converter's options.
FIXTURES = {
    "price-list": (PRICE_LIST, ["preset=html5", "chbSlucovatBunky=1", "eZahlavi=2"],
                   ["--align", "LLC"]),
    "timetable": (TIMETABLE, ["preset=html5"], ["--row-spans", "--align", "LLLC"]),
    "matrix": (MATRIX, ["preset=html5"],
               ["--header-columns", "1", "--accessible-headers", "--align", "LCCC"]),
}
OPTIONS = {
    "data-labels": ["--data-labels"],
    "numbers": ["--align-decimal"],
    "column-groups": ["--column-groups"],
    "direction": ["--auto-direction"],
}
OPTIONS["all"] = [flag for flags in OPTIONS.values() for flag in flags]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=180, **kwargs)


def make_page(tool, converter, work, name, rows, params_args, options):
    """The HTML5 preview page of `rows` converted with `options`."""
    return preview_page(tool, converter, work, name, rows, params_args, options, "utf-8")


def evaluate(chromium, work, page, width, expression):
    """The value of `expression` (a promise's, JSON) on the page, loaded in a
    viewport `width` CSS pixels wide."""
    # A profile of its own for each browser.
    browser = DevTools(chromium, tempfile.mkdtemp(dir=work), "about:blank")
    try:
        end = time.monotonic() + 60
        attached = None
        while attached is None:
            targets = [t for t in browser.call("Target.getTargets")["targetInfos"]
                       if t["type"] == "page"]
            if targets:
                attached = browser.call("Target.attachToTarget",
                                        {"targetId": targets[0]["targetId"],
                                         "flatten": True})["sessionId"]
            elif time.monotonic() > end:
                raise RuntimeError("no page target")
            else:
                time.sleep(0.05)
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": 800, "deviceScaleFactor": 1,
                      "mobile": width < 600}, attached)
        browser.call("Page.enable", {}, attached)
        browser.call("Page.navigate", {"url": "file://" + page}, attached)
        loaded = ("new Promise(r => { const check = () => location.protocol === 'file:' && "
                  "document.readyState === 'complete' ? r(1) : setTimeout(check, 50); check(); })")
        while True:
            try:
                browser.call("Runtime.evaluate", {"expression": loaded, "awaitPromise": True},
                             attached)
                result = browser.call("Runtime.evaluate",
                                      {"expression": expression, "awaitPromise": True,
                                       "returnByValue": True}, attached)
                break
            except RuntimeError:
                if time.monotonic() > end:
                    raise
                time.sleep(0.1)
        if "exceptionDetails" in result:
            raise RuntimeError(str(result["exceptionDetails"]))
        return json.loads(result["result"]["value"])
    finally:
        browser.close()


# Each body row: for each cell, its data-label, its ::before content as the
# browser resolves it, its box, and its own text; last the head's position.
PHONE_ROWS = """JSON.stringify([...document.querySelectorAll('tbody tr')].map(tr =>
  [...tr.children].map(c => {
    const before = getComputedStyle(c, '::before');
    const box = c.getBoundingClientRect();
    return {label: c.getAttribute('data-label'), content: before.content,
            display: getComputedStyle(c).display, top: box.top, bottom: box.bottom,
            left: box.left, text: c.textContent};
  })).concat([[{head: getComputedStyle(document.querySelector('thead')).position}]]))"""

# The right edge of each body cell's decimal sign in column `col` (from 1):
# the comma, or the punctuation space that stands for it.
COMMAS = """JSON.stringify([...document.querySelectorAll('tbody tr')].map(tr => {
  const cell = tr.children[%d];
  const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = node.data.search(/[,\\u2008]/);
    if (at >= 0) {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      return [cell.textContent, range.getBoundingClientRect().right];
    }
  }
  return [cell.textContent, null];
}))"""


def check_phone(checks, chromium, work, page):
    rows = evaluate(chromium, work, page, 375, PHONE_ROWS)
    head = rows.pop()[0]["head"]
    checks.equal(head, "absolute", "at 375 px the head is left to screen readers")
    checks.check(len(rows) == 4, f"four body rows ({len(rows)})")
    want = ["Ceník čajovny – Zboží", "Ceník čajovny – Balení", "Ceník čajovny – Cena"]
    for r, cells in enumerate(rows):
        checks.equal([c["label"] for c in cells], want, f"row {r + 1}: its cells' labels")
        # The browser resolves attr(): the label and ": " before the value.
        checks.check(all(c["display"] == "block" and c["content"] == f'"{c["label"]}: "'
                         for c in cells),
                     f"row {r + 1}: each cell a line that starts with its label "
                     f"{[(c['display'], c['content']) for c in cells]}")
        stacked = all(b["top"] >= a["bottom"] - 0.5 and abs(b["left"] - a["left"]) < 0.5
                      for a, b in zip(cells, cells[1:]))
        checks.check(stacked, f"row {r + 1}: its lines one under the other "
                              f"{[(c['top'], c['left']) for c in cells]}")


def check_commas(checks, chromium, work, page):
    edges = evaluate(chromium, work, page, 1024, COMMAS % 2)
    checks.check(all(x is not None for _, x in edges), f"each price has its comma {edges}")
    xs = [x for _, x in edges if x is not None]
    checks.check(len(xs) == 4 and max(xs) - min(xs) <= 1.0,
                 f"the commas line up within 1 px: {edges}")


def main():
    tool, converter, npm_dir = sys.argv[1:4]
    tools = web_tools(npm_dir, sys.argv[4] if len(sys.argv) > 4 else None)
    if tools is None:
        return SKIP
    java, vnu, axe, chromium = tools
    axe_source = open(axe, encoding="utf-8").read()
    axe_run = (axe_source + ";\naxe.run(document).then(r => JSON.stringify(r.violations.map("
               "v => [v.id, v.nodes.map(n => n.target.join(' '))])))")
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-responsive-")
    try:
        pages = {}
        for fixture, (rows, params, options) in FIXTURES.items():
            for option, flags in OPTIONS.items():
                name = f"{fixture}-{option}"
                pages[name] = make_page(tool, converter, work, name, rows, params,
                                        options + flags)
        with open(pages["price-list-all"], encoding="utf-8", newline="") as f:
            text = f.read()
        for part in ('<td class="rsr" data-label="Ceník čajovny – Cena">'
                     '31,5\u2007\u00a0Kč</td>',
                     '<td class="rtr" data-label="Ceník čajovny – Cena">'
                     '1\u00a0243,00\u00a0Kč</td>',
                     '\u221213,9\u2007\u00a0Kč', '89\u2008\u2007\u2007\u00a0Kč',
                     '<td class="rs" data-label="Ceník čajovny – Zboží" dir="auto">שוקו</td>',
                     'data-label="Ceník čajovny – Zboží">Káva <b>silná</b>'):
            checks.check(part in text, f"the price list's page holds {part!r}")
        # The HTML5 preset indents: the lines of the <colgroup> stand at their depths.
        checks.check(re.search(r'<colgroup>\r\n\s*<col span="3">\r\n\s*</colgroup>', text)
                     is not None, "the price list's page holds one <col> over its three columns")

        check_phone(checks, chromium, work, pages["price-list-all"])
        check_commas(checks, chromium, work, pages["price-list-all"])

        # The checker reads every page in one run.
        done = run([java, "-jar", vnu, "--format", "json", "--also-check-css",
                    *pages.values()])
        report = json.loads(done.stderr.decode("utf-8") or "{}")
        by_page = {name: [] for name in pages}
        for message in report.get("messages", []):
            for name, path in pages.items():
                if message.get("url", "").endswith("/" + os.path.basename(path)):
                    by_page[name].append((message.get("type"), message.get("message")))
        for name in pages:
            checks.equal(by_page[name], [], f"the W3C checker has nothing to report on {name}")
        for name, path in pages.items():
            violations = evaluate(chromium, work, path, 1024, axe_run)
            checks.equal(violations, [], f"axe-core finds no violation on {name}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
