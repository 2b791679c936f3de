#!/usr/bin/env python3
"""The copy as a table on a real X display: `kalupa -a --rich`, and
"Kopírovat jako tabulku" (Shift+F8) in the window closed afterwards, leave the
markup on the clipboard as text/plain, exactly as kalupa-convert makes it, and
as text/html, the same table (rows, cells, spans, texts) with each cell's
alignment inline; both are served by the background copy once the program
has ended. LibreOffice Writer pastes the HTML as a table of the same cells
whose paragraphs take the alignment, and so does Chromium into a
contenteditable (paste_target.html), as a CMS's visual editor would.

The table comes from a clipboard that offers HTML, as a spreadsheet's does:
its second column right-aligned, a title over all columns, a note over two
rows.

usage: rich_copy_test.py KALUPA E2E_TOOL KALUPA_CONVERT CLIPBOARD_PROBE
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import json

import html5lib

from office import free_port, uno_python
from xsession import SKIP, Checks, Display, need, processes_of, serve_both, stop, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
NS = "{http://www.w3.org/1999/xhtml}"

PAGE = """<html><body><table>
<tr><td colspan="3">Ceník 2024</td></tr>
<tr><td>Zboží</td><td>Cena</td><td>Poznámka</td></tr>
<tr><td>Káva</td><td style="text-align:right">12 500</td><td rowspan="2">→ skladem</td></tr>
<tr><td>Čaj</td><td align="right">35</td></tr>
<tr><td>Cukr</td><td style="text-align:right">8</td><td>1 &lt; 2</td></tr>
</table></body></html>
"""
TEXT = "Ceník 2024\t\t\nZboží\tCena\tPoznámka\nKáva\t12 500\t→ skladem\nČaj\t35\t\nCukr\t8\t1 < 2\n"


def clipboard(display, target=None):
    args = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
    result = subprocess.run(args, env=display.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    return result.stdout if result.returncode == 0 else None


def grid(markup):
    """The first table's rows: per cell its tag, text, colspan, rowspan and
    the text-align of its style ("" for none)."""
    document = html5lib.parse(markup)
    table = document.find(f".//{NS}table")
    rows = []
    for tr in table.iter(f"{NS}tr"):
        cells = []
        for cell in tr:
            if cell.tag not in (f"{NS}td", f"{NS}th"):
                continue
            style = cell.get("style", "").replace(" ", "")
            align = ""
            for declaration in style.split(";"):
                if declaration.startswith("text-align:"):
                    align = declaration.split(":", 1)[1]
            text = " ".join("".join(cell.itertext()).split())
            cells.append((text, int(cell.get("colspan", "1")), int(cell.get("rowspan", "1")), align))
        rows.append(cells)
    return rows


def shape(rows):
    """The rows without the alignment."""
    return [[cell[:3] for cell in row] for row in rows]


def check_flavours(checks, display, case, want_text):
    """Both flavours on the clipboard, served after the program has gone;
    the HTML's table, or None."""
    targets = (clipboard(display, "TARGETS") or b"").decode("ascii", "replace").split()
    checks.check("text/html" in targets and "UTF8_STRING" in targets,
                 f"{case}: the clipboard offers text/html beside the text ({' '.join(targets)})")
    checks.equal((clipboard(display) or b"").decode("utf-8"), want_text,
                 f"{case}: the text is kalupa-convert's markup, as a plain copy gives it")
    html = clipboard(display, "text/html") or b""
    checks.check(html.startswith(b'<meta charset="utf-8">'), f"{case}: the HTML says its charset")
    return html


def check_chromium(checks, display, xdotool, work, want_rows):
    """Chromium pastes the clipboard into a contenteditable, as a visual
    editor's page takes it; the page's script puts the table it got, as
    JSON, into its title, which xdotool reads."""
    chromium = shutil.which("chromium")
    if chromium is None:
        checks.check(False, "Chromium is needed for the paste into a contenteditable")
        return
    profile = os.path.join(work, "chromium")
    command = [chromium, "--no-first-run", "--disable-gpu", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--ozone-platform=x11",
               f"--user-data-dir={profile}", "--new-window",
               "file://" + os.path.join(HERE, "paste_target.html")]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    browser = subprocess.Popen(command, env=display.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def window(title):
        found = subprocess.run([xdotool, "search", "--onlyvisible", "--name", title], env=display.env,
                               capture_output=True, text=True, timeout=30)
        return found.stdout.split()

    def title(window_id):
        return subprocess.run([xdotool, "getwindowname", window_id], env=display.env,
                              capture_output=True, text=True, timeout=30).stdout.strip()
    try:
        ready = wait_until(lambda: window("^ready"), limit=60)
        checks.check(ready, "Chromium: the page with the contenteditable is shown")
        if not ready:
            return
        target = window("^ready")[0]
        subprocess.run([xdotool, "windowfocus", "--sync", target], env=display.env, timeout=30)
        time.sleep(0.5)
        subprocess.run([xdotool, "key", "--clearmodifiers", "ctrl+v"], env=display.env, timeout=30)
        pasted = wait_until(lambda: title(target).startswith(("pasted ", "no table")), limit=30)
        got = title(target)
        checks.check(pasted and got.startswith("pasted "), f"Chromium: the paste gives a table ({got[:60]!r})")
        if got.startswith("pasted "):
            # The browser's title ends with its own name.
            rows = json.loads(got[len("pasted "):got.rindex("]") + 1])
            checks.equal([[tuple(cell[:3]) for cell in row] for row in rows], want_rows,
                         "Chromium: the same rows, cells and spans")
            # Chromium's editor drops a style that says what a cell does
            # anyway: left is then no style.
            checks.equal([[cell[3] or "left" for cell in row] for row in rows[2:]],
                         [["left", "right", "left"], ["left", "right"], ["left", "right", "left"]],
                         "Chromium: each body cell keeps its alignment")
    finally:
        stop(browser)


def main():
    kalupa, tool, converter, probe = sys.argv[1:5]
    xdotool = need("xdotool")
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-rich-")
    try:
        params = os.path.join(work, "defaults.dat")
        subprocess.run([tool, "params", params], check=True)
        page = os.path.join(work, "page.html")
        text = os.path.join(work, "page.txt")
        with open(page, "w", encoding="utf-8") as f:
            f.write(PAGE)
        with open(text, "w", encoding="utf-8") as f:
            f.write(TEXT)
        want = subprocess.run([converter, "--params", params, "--input", "html", "--from", "utf-8", page],
                              capture_output=True, timeout=60, check=True).stdout.decode("cp1250")
        want_rows = shape(grid(want))
        checks.check(want_rows[0] == [("Ceník 2024", 3, 1)] and ("→ skladem", 1, 2) in want_rows[2],
                     "the converter's table has the title's colspan and the note's rowspan")

        with Display() as display:
            runtime = os.path.join(work, "runtime")
            os.mkdir(runtime, 0o700)
            display.env.update(HOME=work, TMPDIR=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                               XDG_RUNTIME_DIR=runtime)
            owner = serve_both(probe, display, text, page)
            checks.check(owner is not None, "the probe offers the page and its text")
            started = time.monotonic()
            run = subprocess.run([kalupa, "-a", "--rich", "-n", "-d", params], env=display.env,
                                 stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            print(f"     kalupa -a --rich took {time.monotonic() - started:.2f} s")
            checks.equal(run.returncode, 0, "-a --rich: exit code 0")
            checks.equal(run.stderr, b"", "-a --rich: nothing on standard error")
            if owner is not None:
                stop(owner)
            html = check_flavours(checks, display, "-a --rich", want)
            rows = grid(html.decode("utf-8"))
            checks.equal(shape(rows), want_rows, "-a --rich: the HTML has the text's rows, cells and spans")
            checks.equal([[cell[3] for cell in row] for row in rows[2:]],
                         [["left", "right", "left"], ["left", "right"], ["left", "right", "left"]],
                         "-a --rich: each body cell says its column's alignment")
            checks.check("style=" not in want, "the text has no inline style")

            # LibreOffice Writer pastes it, as a user's Ctrl+V does.
            soffice = shutil.which("soffice")
            python = uno_python()
            if soffice is None or python is None:
                checks.check(False, "LibreOffice Writer with python3-uno is needed for the paste")
            else:
                port = free_port()
                office_log = os.path.join(work, "office.log")
                with open(office_log, "wb") as log:
                    office = subprocess.Popen(
                        [soffice, "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                         f"-env:UserInstallation=file://{work}/office",
                         f"--accept=socket,host=127.0.0.1,port={port};urp;"],
                        env=display.env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
                try:
                    stored = os.path.join(work, "pasted.html")
                    paste = subprocess.run([python, os.path.join(HERE, "writer_paste.py"), str(port), "paste",
                                            stored], env=display.env, capture_output=True, timeout=180)
                    lines = paste.stdout.decode("utf-8", "replace").split("\n")
                    checks.check("pasted" in lines and "tables 1" in lines,
                                 "Writer: the paste gives one text table")
                    if "pasted" not in lines:
                        print(paste.stderr.decode(errors="replace")[-2000:])
                    adjust = dict(line.split()[1:] for line in lines if line.startswith("cell "))
                    checks.equal([adjust.get(name) for name in ("A3", "B3", "B4", "B5", "C5")],
                                 ["left", "right", "right", "right", "left"],
                                 "Writer: the price cells are right-aligned, the others left")
                    if os.path.exists(stored):
                        with open(stored, "rb") as f:
                            checks.equal(shape(grid(f.read())), want_rows,
                                         "Writer: its document has the same rows, cells and spans")
                finally:
                    subprocess.run([python, os.path.join(HERE, "writer_paste.py"), str(port), "quit"],
                                   env=display.env, capture_output=True, timeout=60)
                    wait_until(lambda: office.poll() is not None, limit=20)
                    stop(office)

            check_chromium(checks, display, xdotool, work, want_rows)

            # The window: Shift+F8, then a close; the background copy keeps both.
            display.put_clipboard(TEXT)
            proc = subprocess.Popen([kalupa, "-n", "-d", params], env=display.env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                def ids():
                    found = subprocess.run([xdotool, "search", "--onlyvisible", "--pid", str(proc.pid)],
                                           env=display.env, capture_output=True, text=True, timeout=30)
                    return found.stdout.split()
                checks.check(wait_until(lambda: len(ids()) >= 1, limit=30), "window: the main window appears")
                window = ids()[:1]
                if window:
                    subprocess.run([xdotool, "windowfocus", "--sync", window[0]], env=display.env, timeout=30)
                    time.sleep(0.3)
                    for key in ("F5", "F6", "F7", "shift+F8"):
                        subprocess.run([xdotool, "key", "--clearmodifiers", key], env=display.env, timeout=30)
                        time.sleep(0.2)
                    plain = subprocess.run([converter, "--params", params, "--from", "utf-8"],
                                           input=TEXT.encode("utf-8"), capture_output=True, timeout=60,
                                           check=True).stdout.decode("cp1250")
                    checks.check(wait_until(lambda: b"text/html" in (clipboard(display, "TARGETS") or b""),
                                            limit=20), "window: Shift+F8 offers text/html")
                proc.terminate()  # closes as "Zavřít" does
                checks.check(wait_until(lambda: proc.poll() is not None, limit=30), "window: it closes")
                if window:
                    html = check_flavours(checks, display, "window closed", plain)
                    checks.equal(shape(grid(html.decode("utf-8"))), shape(grid(plain)),
                                 "window closed: the HTML has the text's rows and cells")
                    checks.check(processes_of(kalupa, display.name) != [],
                                 "window closed: the background copy serves the clipboard")
            finally:
                stop(proc)
            display.put_clipboard("konec")
            checks.check(wait_until(lambda: not processes_of(kalupa, display.name)),
                         "no Kalupa process is left at the end")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
