#!/usr/bin/env python3
"""Signals in the batch mode, on a private Xvfb (x11) or in sway with
data-control (wayland): SIGTERM, SIGHUP and SIGINT end `kalupa -a` by the
signal at each stage of its work, and the clipboard and the parameter file
stay as they were:

- reading: the clipboard's owner sends one byte every two seconds;
- the box: the table on the clipboard is too large ("Tabulka je příliš
  velká."), and the message box is open;
- after the box: the box has been answered, the window stays open.

A clipboard_owner holds the clipboard throughout; "asked" on its output tells
that the program reads. Each stage waits for its condition, never for a fixed
time, and the time from the signal to the end is printed.

usage: batch_signals_test.py x11|wayland KALUPA CLIPBOARD_OWNER E2E_TOOL
"""

import glob
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from xsession import Checks, Display, need, processes_of, stop, wait_until

SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)
STAGES = ("reading", "box", "after the box")

# How long the end may take at most before the check fails: far more than
# the program needs (it is measured and printed), so that a busy machine
# does not fail the test; a signal that is not heard keeps it for minutes.
END_LIMIT = 20


def file_state(path):
    with open(path, "rb") as f:
        content = f.read()
    st = os.stat(path)
    return content, st.st_ino, st.st_mtime_ns


class Owner:
    """A clipboard_owner started by the test, with its report lines."""

    def __init__(self, popen):
        self.proc = popen
        self.lines = []
        self.pending = b""

    def read_lines(self, wait):
        # The descriptor itself, unbuffered: a buffered readline may take two
        # lines at once and leave the second where select() does not see it.
        fd = self.proc.stdout.fileno()
        ready, _, _ = select.select([fd], [], [], wait)
        if ready:
            chunk = os.read(fd, 4096)
            *lines, self.pending = (self.pending + chunk).split(b"\n")
            self.lines += [line.strip() for line in lines]

    def said(self, word, count=1, limit=30):
        end = time.monotonic() + limit
        while self.lines.count(word) < count and time.monotonic() < end and self.proc.poll() is None:
            self.read_lines(0.2)
        return self.lines.count(word) >= count


def write_tables(work):
    small = os.path.join(work, "small.txt")
    with open(small, "wb") as f:
        f.write("Jméno\tPočet\r\nJablko\t3\r\n".encode("utf-8"))
    # One line of 25 million tabs: more columns than a table may have.
    tabs = os.path.join(work, "tabs.txt")
    with open(tabs, "wb") as f:
        f.write(b"\t" * 25_000_000)
    return small, tabs


class X11Session:
    name = "X11"

    def __init__(self, display, kalupa, owner_tool):
        self.display, self.kalupa, self.owner_tool = display, kalupa, owner_tool
        self.xdotool = need("xdotool")

    def owner(self, *args):
        return Owner(subprocess.Popen([self.owner_tool, "x11", *args], env=self.display.env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE))

    def batch(self, params):
        return subprocess.Popen([self.kalupa, "-a", "-d", params], env=self.display.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def windows(self, proc):
        found = subprocess.run([self.xdotool, "search", "--onlyvisible", "--pid", str(proc.pid)],
                               env=self.display.env, capture_output=True, text=True, timeout=30)
        return found.stdout.split()

    def answer_box(self, box):
        # Return chooses its OK button.
        subprocess.run([self.xdotool, "windowfocus", "--sync", box], env=self.display.env, timeout=30)
        # Through XTEST to the focused box: a key sent to a window by name is
        # a synthetic event, which a toolkit may ignore.
        subprocess.run([self.xdotool, "key", "--clearmodifiers", "Return"], env=self.display.env, timeout=30)

    def left(self):
        return processes_of(self.kalupa, self.display.name)


class SwaySession:
    name = "sway"

    def __init__(self, sway, program, owner_copy):
        self.sway, self.program, self.owner_tool = sway, program, owner_copy
        self.kalupa = program.path
        self.swaymsg = need("swaymsg")

    def owner(self, *args):
        return Owner(self.sway.popen([self.owner_tool, "wayland", *args], stdout=subprocess.PIPE))

    def batch(self, params):
        return self.sway.popen([self.kalupa, "-a", "-d", params], stderr=subprocess.PIPE)

    def tree(self):
        sockets = glob.glob(os.path.join(self.sway.runtime, "sway-ipc.*.sock"))
        if not sockets:
            return {}
        got = self.sway.run([self.swaymsg, "-s", sockets[0], "-t", "get_tree", "-r"], capture_output=True,
                            timeout=30)
        try:
            return json.loads(got.stdout or b"{}")
        except ValueError:
            return {}

    def views(self, proc):
        found = []

        def walk(node):
            if node.get("pid") == proc.pid:
                found.append(node["id"])
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.tree())
        return sorted(found)

    def windows(self, proc):
        return self.views(proc)

    def answer_box(self, box):
        sockets = glob.glob(os.path.join(self.sway.runtime, "sway-ipc.*.sock"))
        # Closing the box, as its title bar's button would, answers it.
        self.sway.run([self.swaymsg, "-s", sockets[0], f"[con_id={box}]", "kill"],
                      capture_output=True, timeout=30)

    def left(self):
        return self.program.left()


def check_stage(checks, session, params, tables, sig, stage):
    small, tabs = tables
    case = f"{session.name}, {sig.name} {stage}"
    if stage == "reading":
        owner = session.owner("slow", small, "1", "2000")
    else:
        owner = session.owner("slow", tabs, str(1 << 20), "0")
    proc = None
    try:
        owning = owner.said(b"owning")
        checks.check(owning, f"{case}: the owner holds the clipboard")
        if not owning:
            return
        before = file_state(params)
        proc = session.batch(params)
        if stage == "reading":
            # TARGETS (on X11), then the text: the program waits for its bytes.
            reached = owner.said(b"asked", 2 if session.name == "X11" else 1)
        else:
            # The batch mode's window is mapped after its pipeline: the first
            # window shown is the box.
            reached = wait_until(lambda: session.windows(proc) or proc.poll() is not None, limit=60)
            reached = reached and proc.poll() is None
            if reached and stage == "after the box":
                box = session.windows(proc)[0]
                gone = lambda: (lambda shown: bool(shown) and box not in shown)(session.windows(proc))

                # A busy machine may take the key before the box takes keys:
                # it goes again until the box has gone.
                def answered():
                    session.answer_box(box)
                    return wait_until(gone, limit=5)
                reached = any(answered() for _ in range(6))
        checks.check(reached, f"{case}: the program has reached the stage")
        start = time.monotonic()
        proc.send_signal(sig)
        try:
            code = proc.wait(timeout=END_LIMIT)
        except subprocess.TimeoutExpired:
            code = None
        print(f"     {case}: ended {time.monotonic() - start:.2f} s after the signal")
        checks.equal(code, -sig, f"{case}: the signal ends the program")
        checks.check(owner.proc.poll() is None, f"{case}: the clipboard is still the owner's")
        checks.equal(file_state(params), before, f"{case}: the parameter file is untouched")
        checks.equal(session.left(), [], f"{case}: no Kalupa process is left")
    finally:
        if proc is not None:
            stop(proc)
        stop(owner.proc)


def check_all(checks, session, params, tables):
    for sig in SIGNALS:
        for stage in STAGES:
            check_stage(checks, session, params, tables, sig, stage)


def run_x11(kalupa, owner_tool, tool):
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-signals-")
    try:
        tables = write_tables(work)
        params = os.path.join(work, "p.dat")
        subprocess.run([tool, "params", params], check=True)
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        with Display() as display:
            display.env.update(TMPDIR=work, XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work,
                               XDG_RUNTIME_DIR=runtime)
            check_all(checks, X11Session(display, kalupa, owner_tool), params, tables)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


def run_wayland(kalupa, owner_tool, tool):
    from wsession import Sway
    from wayland_batch_mode_test import Program

    checks = Checks()
    with Sway() as sway:
        program = Program(sway, kalupa, tool)
        owner_copy = os.path.join(program.dir, "clipboard_owner")
        shutil.copy2(owner_tool, owner_copy)
        sway.give(owner_copy)
        tables = write_tables(program.dir)
        for table in tables:
            sway.give(table)
        params = program.params("p.dat")
        check_all(checks, SwaySession(sway, program, owner_copy), params, tables)
    return checks.finish()


def main():
    platform, kalupa, owner_tool, tool = sys.argv[1:5]
    if platform == "x11":
        return run_x11(kalupa, owner_tool, tool)
    return run_wayland(kalupa, owner_tool, tool)


if __name__ == "__main__":
    sys.exit(main())
