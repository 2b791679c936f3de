#!/usr/bin/env python3
"""Reading a clipboard whose owner misbehaves, on a private Xvfb (x11) or in
sway with data-control (wayland): an owner that never answers, one that sends
without end, and on X11 one that ends in the middle of sending. `kalupa -a`
exits with 1 and one line on standard error, the clipboard stays the owner's
(it is not replaced by the markup of an empty table) and the parameter file
stays as it was. A slow owner that sends 40 MB in parts over several seconds
is read whole: the clipboard then holds the markup that kalupa-convert makes
of the same text, byte for byte. An HTML flavour that its owner never sends,
or stops sending after its first part, beside a good text is left out and
the text converted (exit 0), on X11 and in sway. In the window, "Vložit" (F5) on an owner
that never answers says so in a message box and keeps the input.

usage: hostile_clipboard_test.py x11|x11-window|wayland KALUPA CLIPBOARD_OWNER E2E_TOOL KALUPA_CONVERT
"""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

from xsession import Checks, Display, need, stop, wait_until

TABLE = "Jméno\tPočet\r\nJablko\t3\r\n"


def file_state(path):
    with open(path, "rb") as f:
        content = f.read()
    st = os.stat(path)
    return content, st.st_ino, st.st_mtime_ns


def started(proc):
    """Whether the owner says it holds the clipboard within a while."""
    ready, _, _ = select.select([proc.stdout], [], [], 20)
    return bool(ready) and proc.stdout.readline().strip() == b"owning"


def big_table(path):
    """A table of about 40 MB in UTF-8, Czech letters in every row."""
    with open(path, "wb") as f:
        size = row = 0
        while size < 40_000_000:
            line = f"Řádek {row}\tŽluťoučký kůň {row % 97}\t{row * 7}\r\n".encode()
            f.write(line)
            size += len(line)
            row += 1


# Why the clipboard could not be read, as the line on standard error says it.
NO_ANSWER = "program, který drží schránku, nevydal její obsah"
TOO_LARGE = "obsah schránky má víc než 1342177280 bajtů"
OWNER_GONE = "program, který drží schránku, skončil dřív, než vydal její obsah"


def check_failure(checks, case, run, reason, params, before):
    lines = run.stderr.decode("utf-8", "replace").splitlines()
    checks.equal(run.returncode, 1, f"{case}: exit code 1")
    checks.equal(lines, [f"kalupa: Schránku nelze přečíst: {reason}."], f"{case}: one line on standard error")
    checks.equal(file_state(params), before, f"{case}: the parameter file is untouched")


def timed(what, call):
    start = time.monotonic()
    result = call()
    print(f"     {what}: {time.monotonic() - start:.2f} s")
    return result


def check_x11_batch(checks, display, kalupa, owner_tool, tool, converter, work):
    params = os.path.join(work, "p.dat")
    subprocess.run([tool, "params", params], check=True)

    def batch(*args):
        return subprocess.run([kalupa, *args], env=display.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)

    cases = [("X11, an owner that never answers", "silent", NO_ANSWER),
             ("X11, an owner that sends without end", "endless", TOO_LARGE),
             ("X11, an owner that ends while it sends", "vanishing", OWNER_GONE)]
    for case, mode, reason in cases:
        owner = subprocess.Popen([owner_tool, "x11", mode], env=display.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE)
        try:
            checks.check(started(owner), f"{case}: the owner holds the clipboard")
            before = file_state(params)
            run = timed(f"{case}: kalupa -a", lambda: batch("-a", "-d", params))
            check_failure(checks, case, run, reason, params, before)
            if mode != "vanishing":
                checks.check(owner.poll() is None, f"{case}: the clipboard is still the owner's")
            else:
                checks.equal(display.get_clipboard(), None, f"{case}: the clipboard is left empty")
        finally:
            stop(owner)

    check_silent_pages(checks, "X11", lambda *args: subprocess.Popen(
        [owner_tool, "x11", *args], env=display.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE),
        lambda: batch("-a", "-n", "-d", params), display.get_clipboard, converter, params, work)

    case = "X11, a slow owner of 40 MB"
    text = os.path.join(work, "big.txt")
    big_table(text)
    want = subprocess.run([converter, "--params", params, "--from", "utf-8", text], capture_output=True,
                          timeout=120, check=True).stdout.decode("cp1250")
    # Parts of 1 MB, each after 150 ms: 6 s in all, longer than a read may
    # wait for any one part.
    owner = subprocess.Popen([owner_tool, "x11", "slow", text, str(1 << 20), "150"], env=display.env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
    try:
        checks.check(started(owner), f"{case}: the owner holds the clipboard")
        run = timed(f"{case}: kalupa -a", lambda: batch("-a", "-n", "-d", params))
        checks.equal(run.returncode, 0, f"{case}: exit code 0")
        checks.equal(run.stderr.decode("utf-8", "replace"), "", f"{case}: nothing on standard error")
        got = display.get_clipboard()
        checks.check(got == want, f"{case}: the clipboard holds the markup of the whole table "
                                  f"({len(got or '')} characters, {len(want)} wanted)")
        checks.check(wait_until(lambda: owner.poll() is not None), f"{case}: the owner lost the clipboard")
    finally:
        stop(owner)
    display.put_clipboard("konec")


def check_silent_pages(checks, name, start_owner, batch, get_clipboard, converter, params, work):
    """A text/html that its owner never sends, or stops sending, beside a
    good text: the page is left out once the owner has sent nothing for a
    while, and the text is converted."""
    text = os.path.join(work, "page-text.txt")
    with open(text, "wb") as f:
        f.write(TABLE.encode("utf-8"))
    want = subprocess.run([converter, "--params", params, "--from", "utf-8", text], capture_output=True,
                          timeout=60, check=True).stdout.decode("cp1250")
    for mode, what in (("silent-html", "a text/html that never comes"),
                       ("stalled-html", "a text/html that stops after its first part")):
        case = f"{name}, {what} beside the text"
        owner = start_owner(mode, text)
        try:
            checks.check(started(owner), f"{case}: the owner holds the clipboard")
            run = timed(f"{case}: kalupa -a", batch)
            checks.equal(run.returncode, 0, f"{case}: exit code 0")
            checks.equal(run.stderr.decode("utf-8", "replace"), "", f"{case}: nothing on standard error")
            checks.equal(get_clipboard(), want, f"{case}: the clipboard holds the markup of the text")
        finally:
            stop(owner)


class Window:
    """The program's windows on the display, reached with xdotool."""

    def __init__(self, xdotool, env, proc):
        self.xdotool, self.env, self.proc = xdotool, env, proc

    def ids(self):
        found = subprocess.run([self.xdotool, "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                               env=self.env, capture_output=True, text=True, timeout=30)
        return found.stdout.split()

    def keys(self, *keys):
        for key in keys:
            subprocess.run([self.xdotool, "key", "--clearmodifiers", key], env=self.env, timeout=30)
            time.sleep(0.2)

    def focus(self, window_id):
        subprocess.run([self.xdotool, "windowfocus", "--sync", window_id], env=self.env, timeout=30)
        time.sleep(0.3)


def check_x11_window(checks, display, kalupa, owner_tool, tool, converter, work):
    """F5 on an owner that never answers: a message box, and the input as it was."""
    xdotool = need("xdotool")
    params = os.path.join(work, "window.dat")
    subprocess.run([tool, "params", params], check=True)
    want = subprocess.run([converter, "--params", params, "--from", "utf-8"], input=TABLE.encode("utf-8"),
                          capture_output=True, timeout=60, check=True).stdout.decode("cp1250")
    display.put_clipboard(TABLE)
    proc = subprocess.Popen([kalupa, "-n", "-d", params], env=display.env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    owner = None
    try:
        w = Window(xdotool, display.env, proc)
        checks.check(wait_until(lambda: len(w.ids()) >= 1, limit=30), "window: the main window appears")
        ids = w.ids()
        if not ids:
            return
        main_id = ids[0]
        w.focus(main_id)
        w.keys("F5")  # the table, from xclip
        owner = subprocess.Popen([owner_tool, "x11", "silent"], env=display.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE)
        checks.check(started(owner), "window: the silent owner holds the clipboard")
        w.focus(main_id)
        w.keys("F5")
        box = wait_until(lambda: len(w.ids()) >= 2, limit=60)
        checks.check(box, "window: F5 on an owner that never answers shows a message")
        w.keys("Return")
        wait_until(lambda: len(w.ids()) == 1, limit=20)
        w.focus(main_id)
        w.keys("F6", "F7", "F8")
        checks.check(wait_until(lambda: display.get_clipboard() == want, limit=20),
                     "window: the input is as it was: F6 to F8 copy the markup of the table pasted before")
        checks.check(wait_until(lambda: owner.poll() is not None), "window: the owner lost the clipboard to F8")
    finally:
        if owner is not None:
            stop(owner)
        stop(proc)


def run_x11(check, kalupa, owner_tool, tool, converter):
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-hostile-")
    try:
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        with Display() as display:
            display.env.update(TMPDIR=work, XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work,
                               XDG_RUNTIME_DIR=runtime)
            check(checks, display, kalupa, owner_tool, tool, converter, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


def run_wayland(kalupa, owner_tool, tool, converter):
    from wsession import Sway
    from wayland_batch_mode_test import Program

    checks = Checks()
    with Sway() as sway:
        program = Program(sway, kalupa, tool)
        owner_copy = os.path.join(program.dir, "clipboard_owner")
        shutil.copy2(owner_tool, owner_copy)
        sway.give(owner_copy)
        params = program.params("p.dat")
        for case, mode, reason in (("Wayland, an owner that never writes", "silent", NO_ANSWER),
                                   ("Wayland, an owner that writes without end", "endless", TOO_LARGE)):
            owner = sway.popen([owner_copy, "wayland", mode], stdout=subprocess.PIPE)
            try:
                checks.check(started(owner), f"{case}: the owner holds the clipboard")
                before = file_state(params)
                run = timed(f"{case}: kalupa -a", lambda: program.batch(["-a", "-d", "p.dat"]))
                check_failure(checks, case, run, reason, params, before)
                checks.check(owner.poll() is None, f"{case}: the clipboard is still the owner's")
            finally:
                stop(owner)
        check_silent_pages(checks, "Wayland", lambda *args: sway.popen([owner_copy, "wayland", *args],
                                                                        stdout=subprocess.PIPE),
                           lambda: program.batch(["-a", "-n", "-d", "p.dat"]), sway.get_clipboard, converter,
                           params, program.dir)
        sway.put_clipboard("konec")
        checks.check(wait_until(lambda: not program.left()), "no Kalupa process is left")
    return checks.finish()


def main():
    platform, kalupa, owner_tool, tool, converter = sys.argv[1:6]
    if platform == "x11":
        return run_x11(check_x11_batch, kalupa, owner_tool, tool, converter)
    if platform == "x11-window":
        return run_x11(check_x11_window, kalupa, owner_tool, tool, converter)
    return run_wayland(kalupa, owner_tool, tool, converter)


if __name__ == "__main__":
    sys.exit(main())
