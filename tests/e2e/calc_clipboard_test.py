#!/usr/bin/env python3
"""LibreOffice Calc itself on a private X display: a price list with a merged
title, a line break in a cell, no-break spaces, "€", "→", a merged note and an
empty cell, copied by Calc's own .uno:Copy. `kalupa -a` gives the markup of
the table of Calc's HTML, as kalupa-convert --input html makes it, with the
merges as colspan, the line break as <br> and every no-break space; with
"Vkládat tabulku z HTML" off, the markup of Calc's plain text.

usage: calc_clipboard_test.py KALUPA E2E_TOOL KALUPA_CONVERT
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from office import free_port, uno_python
from xsession import SKIP, Checks, Display, need, processes_of, stop, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))


def children(pid):
    """PIDs of the live processes whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat", "rb") as f:
                    fields = f.read().rsplit(b")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid and fields[0] != b"Z":
                found.append(int(entry))
    return found


def clipboard(display, target=None):
    args = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
    result = subprocess.run(args, env=display.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    return result.stdout if result.returncode == 0 else None


def main():
    kalupa, tool, converter = sys.argv[1:4]
    soffice = need("soffice")
    python = uno_python()
    if python is None:
        print("SKIP: no Python with LibreOffice's uno module (python3-uno)")
        return SKIP
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-calc-")
    try:
        defaults = os.path.join(work, "defaults.dat")
        subprocess.run([tool, "params", defaults], check=True)
        off_dir = os.path.join(work, "off")
        os.mkdir(off_dir)
        off = os.path.join(off_dir, "off.dat")
        subprocess.run([tool, "params", off], check=True)
        with open(os.path.join(off_dir, "kalupa_nastaveni.ini"), "wb") as f:
            f.write(b"htmlPaste=0\n")

        with Display() as display:
            env = dict(display.env, HOME=work, TMPDIR=work, XDG_CONFIG_HOME=os.path.join(work, "config"))
            port = free_port()
            started = time.monotonic()
            office_log = os.path.join(work, "office.log")
            with open(office_log, "wb") as log:
                office = subprocess.Popen(
                    [soffice, "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                     f"-env:UserInstallation=file://{work}/office",
                     f"--accept=socket,host=127.0.0.1,port={port};urp;"],
                    env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
            helpers = []
            try:
                def copy(what, timeout=120):
                    return subprocess.run([python, os.path.join(HERE, "calc_copy.py"), str(port), what],
                                          env=env, capture_output=True, timeout=timeout)

                def offers_html():
                    return b"text/html" in (clipboard(display, "TARGETS") or b"")

                run = copy("new")
                checks.equal(run.stdout.strip(), b"copied", "Calc copied the range")
                if run.stdout.strip() != b"copied":
                    # Nothing further can be checked; say why Calc did not copy.
                    state = "running" if office.poll() is None else f"ended with {office.returncode}"
                    print(run.stderr.decode(errors="replace")[-2000:])
                    print(f"     LibreOffice is {state} after {time.monotonic() - started:.1f} s; it wrote:")
                    with open(office_log, "rb") as f:
                        print(f.read()[-3000:].decode(errors="replace"))
                    return checks.finish()
                checks.check(wait_until(offers_html, limit=20), "Calc offers text/html on the clipboard")
                print(f"     Calc started and copied in {time.monotonic() - started:.1f} s")
                html = clipboard(display, "text/html") or b""
                text = (clipboard(display) or b"").decode("utf-8")
                page = os.path.join(work, "calc.html")
                with open(page, "wb") as f:
                    f.write(html)
                want = subprocess.run([converter, "--params", defaults, "--input", "html", "--from", "utf-8", page],
                                      capture_output=True, timeout=60, check=True).stdout.decode("cp1250")
                for part in ('<th colspan="3">Ceník 2024</th>', "<td class=rt>Káva<br>zrnková</td>",
                             "<td class=rt>12\u00a0500,00 €</td>", "<td class=rt rowspan=\"2\">&#8594; skladem</td>",
                             "<td class=rs>Čaj v\u00a0Praze</td>", "1 &lt; 2 &amp; 3"):
                    checks.check(part in want, f"Calc's table has {part!r}")

                result = subprocess.run([kalupa, "-a", "-n", "-d", defaults], env=env, stdin=subprocess.DEVNULL,
                                        capture_output=True, timeout=60)
                checks.equal(result.returncode, 0, "-a on Calc's copy: exit code 0")
                checks.equal((clipboard(display) or b"").decode("utf-8"), want,
                             "-a on Calc's copy: the markup of Calc's table")

                # Option off: Calc's text, its line break a blank and its
                # title in one cell.
                run = copy("again")
                checks.check(wait_until(offers_html, limit=20), "Calc offers its copy again")
                want_text = subprocess.run([converter, "--params", off, "--from", "utf-8"], input=text.encode("utf-8"),
                                           capture_output=True, timeout=60, check=True).stdout.decode("cp1250")
                checks.check("Káva zrnková" in want_text and "colspan" not in want_text,
                             "Calc's text lost its line break and merges")
                result = subprocess.run([kalupa, "-a", "-n", "-d", off], env=env, stdin=subprocess.DEVNULL,
                                        capture_output=True, timeout=60)
                checks.equal(result.returncode, 0, "-a with the option off: exit code 0")
                checks.equal((clipboard(display) or b"").decode("utf-8"), want_text,
                             "-a with the option off: the markup of Calc's text")
                print(f"     the whole run took {time.monotonic() - started:.1f} s")
            finally:
                try:
                    copy("quit", timeout=30)
                except subprocess.TimeoutExpired:
                    pass
                if not wait_until(lambda: office.poll() is not None, limit=20):
                    helpers = children(office.pid)
                stop(office)
                for pid in helpers:
                    try:
                        os.kill(pid, 15)
                    except ProcessLookupError:
                        pass
            display.put_clipboard("konec")
            checks.check(wait_until(lambda: not processes_of(kalupa, display.name)),
                         "no Kalupa process is left at the end")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
