#!/usr/bin/env python3
"""The window's own Test command (F9) on a real X display: the table pasted
from the clipboard (F5), converted (F6, F7), is written as kalupa.html into the
user's private runtime directory and handed to the desktop's opener, and
headless Chromium builds from that page the table of the grid. A stand-in
xdg-open records what it is given instead of starting a browser.

usage: window_preview_page_test.py KALUPA E2E_TOOL [CHROMIUM]
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import urllib.parse
import uuid

from browser_page_test import AFTER, BEFORE, GRID, TableDom, dump_dom, expected_rows
from xsession import SKIP, Checks, Display, need, stop, wait_until


def main():
    kalupa, tool = sys.argv[1:3]
    chromium = sys.argv[3] if len(sys.argv) > 3 else (shutil.which("chromium") or "/usr/bin/chromium")
    if not os.path.exists(chromium):
        print("SKIP: no Chromium")
        return SKIP
    xdotool = need("xdotool")
    checks = Checks()
    program_dir = os.path.dirname(os.path.realpath(kalupa))
    sub = f"e2e-window-{uuid.uuid4().hex[:12]}"
    sub_dir = os.path.join(program_dir, sub)
    os.mkdir(sub_dir)
    work = tempfile.mkdtemp(prefix="kalupa-window-")
    window = None
    try:
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        opened = os.path.join(work, "opened.txt")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
        os.chmod(opener, stat.S_IRWXU)

        params = os.path.join(sub_dir, "window.dat")
        subprocess.run([tool, "params", params, "chbSlucovatBunky=1",
                        "memoTestPred=" + BEFORE.replace("\n", "\\n"),
                        "memoTestZa=" + AFTER.replace("\n", "\\n")], check=True)

        with Display() as display:
            env = dict(display.env, XDG_RUNTIME_DIR=runtime, TMPDIR=work,
                       XDG_CONFIG_HOME=os.path.join(work, "config"),
                       PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
            for name in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"):
                env.pop(name, None)
            display.put_clipboard("".join("\t".join(row) + "\r\n" for row in GRID))
            window = subprocess.Popen([kalupa, "-n", "-d", params], env=env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            found = subprocess.run([xdotool, "search", "--sync", "--onlyvisible", "--pid", str(window.pid)],
                                   env=env, capture_output=True, text=True, timeout=30)
            ids = found.stdout.split()
            checks.check(bool(ids), "the main window appears")
            if ids:
                subprocess.run([xdotool, "windowfocus", "--sync", ids[0]], env=env, timeout=30)
                time.sleep(0.5)  # the window takes keys once it has drawn itself with the focus
                for key in ("F5", "F6", "F7", "F9"):
                    subprocess.run([xdotool, "key", "--clearmodifiers", key], env=env, timeout=30)
            checks.check(wait_until(lambda: os.path.exists(opened), limit=20),
                         "F9 hands the page to the desktop's opener")
            urls = open(opened).read().split() if os.path.exists(opened) else []
            page = os.path.join(runtime, "kalupa.html")
            checks.equal([urllib.parse.unquote(urllib.parse.urlparse(u).path) for u in urls], [page],
                         "one file URL of kalupa.html in the private runtime directory")
            checks.check(urls[:1] == ["file://" + page], "the URL is a file URL")

        if os.path.isfile(page):
            dom = dump_dom(chromium, page, work)
            parser = TableDom()
            parser.feed(dom.stdout.decode("utf-8"))
            checks.equal(parser.tables, 1, "the DOM holds one table")
            checks.equal(parser.rows, expected_rows(), "rows, cells, colspans and texts of the grid")
            checks.equal(parser.paragraphs.get("pred"), "Text před tabulkou", "the text before the table")
            checks.equal(parser.paragraphs.get("za"), "Text za tabulkou", "the text after the table")
    finally:
        if window is not None:
            stop(window)
        shutil.rmtree(sub_dir, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
