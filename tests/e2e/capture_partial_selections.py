#!/usr/bin/env python3
"""Captures the clipboard HTML of partial selections from the real programs,
for the fixtures in tests/fixtures/clipboard: LibreOffice Calc's copy of a part
of a sheet whose first row and column a 2x2 merged block starts
(calc_copy.py block), and Chromium's copy of two body rows of a page's table
where one cell spans both (selected by script, copied with Ctrl+C). Each runs
on a private Xvfb of its own; the HTML is read with xclip -t text/html and
written to OUTPUT.html, the text beside it (UTF8_STRING) to OUTPUT.txt.
Run by hand when a program's output is to be captured again.

usage: capture_partial_selections.py calc|chromium OUTPUT
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from office import free_port
from xsession import Display, need, stop, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))

# Two body rows of this page's table are selected: "→ skladem" spans both,
# the row after them and the head stay out of the selection.
PAGE = """<!DOCTYPE html>
<html lang="cs"><head><meta charset="utf-8"><title>Sklad</title></head>
<body>
<table id="t" border="1">
<thead><tr><th>Zboží</th><th>Cena</th><th>Poznámka</th></tr></thead>
<tbody>
<tr id="first"><td>Káva</td><td>12 €</td><td rowspan="2">→ skladem</td></tr>
<tr id="second"><td>Čaj</td><td>35 €</td></tr>
<tr><td>Cukr</td><td>8 €</td><td>1 &lt; 2</td></tr>
</tbody>
</table>
<script>
window.addEventListener("load", () => {
  const range = document.createRange();
  range.setStartBefore(document.getElementById("first").cells[0]);
  range.setEndAfter(document.getElementById("second").cells[1]);
  const selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  document.title = "selected";
});
</script>
</body></html>
"""


def clipboard(display, target):
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target], env=display.env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    return result.stdout if result.returncode == 0 else None


def offers_html(display):
    return b"text/html" in (clipboard(display, "TARGETS") or b"")


def capture_calc(display, work):
    soffice = need("soffice")
    python = "/usr/bin/python3"
    env = dict(display.env, HOME=work, TMPDIR=work)
    port = free_port()
    office = subprocess.Popen(
        [soffice, "--norestore", "--nologo", "--nodefault", "--nolockcheck",
         f"-env:UserInstallation=file://{work}/office", f"--accept=socket,host=127.0.0.1,port={port};urp;"],
        env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        run = subprocess.run([python, os.path.join(HERE, "calc_copy.py"), str(port), "block"], env=env,
                             capture_output=True, timeout=180)
        if run.stdout.strip() != b"copied" or not wait_until(lambda: offers_html(display), limit=20):
            print(run.stderr.decode(errors="replace")[-2000:])
            return None
        return clipboard(display, "text/html"), clipboard(display, "UTF8_STRING")
    finally:
        subprocess.run([python, os.path.join(HERE, "calc_copy.py"), str(port), "quit"], env=env,
                       capture_output=True, timeout=60)
        wait_until(lambda: office.poll() is not None, limit=20)
        stop(office)


def capture_chromium(display, work):
    chromium = need("chromium")
    need("xdotool")
    page = os.path.join(work, "sklad.html")
    with open(page, "w", encoding="utf-8") as f:
        f.write(PAGE)
    browser = subprocess.Popen(
        [chromium, "--no-sandbox", "--no-first-run", "--disable-gpu", f"--user-data-dir={work}/profile",
         "--window-size=800,600", "--window-position=0,0", "file://" + page],
        env=dict(display.env, HOME=work), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    try:
        def window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^selected"],
                                   env=display.env, capture_output=True, timeout=10).stdout.split()
            return found[0].decode() if found else None
        if not wait_until(lambda: window() is not None, limit=60):
            print("Chromium showed no window with the page selected")
            return None
        target = window()
        time.sleep(1)
        subprocess.run(["xdotool", "windowfocus", "--sync", target], env=display.env, timeout=10)
        subprocess.run(["xdotool", "key", "--window", target, "--clearmodifiers", "ctrl+c"], env=display.env,
                       timeout=10)
        if not wait_until(lambda: offers_html(display), limit=20):
            subprocess.run(["xdotool", "key", "ctrl+c"], env=display.env, timeout=10)
            if not wait_until(lambda: offers_html(display), limit=20):
                print("Chromium put no text/html on the clipboard")
                return None
        return clipboard(display, "text/html"), clipboard(display, "UTF8_STRING")
    finally:
        stop(browser)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("calc", "chromium"):
        print(__doc__)
        return 2
    what, output = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="kalupa-capture-")
    try:
        with Display() as display:
            captured = (capture_calc if what == "calc" else capture_chromium)(display, work)
        if not captured or not captured[0] or captured[1] is None:
            return 1
        for extension, data in zip((".html", ".txt"), captured):
            with open(output + extension, "wb") as f:
                f.write(data)
            print(f"{output}{extension}: {len(data)} bytes")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
