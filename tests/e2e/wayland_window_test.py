#!/usr/bin/env python3
"""The window on Wayland. In Weston (kiosk shell, so the window fills the
output at its corner): the table on the clipboard is pasted (F5), converted
(F6, F7) and copied (F8) with keys sent to Weston's X11 window; after the window
has been closed from its menu ("Soubor", "Zavřít"), the clipboard still holds
the markup that kalupa-convert makes of the table, and the program that served
it ends once another program takes the clipboard. In mutter and GNOME Shell
the same with keys sent through RemoteDesktop, closed with Alt+F4; in sway
with keys of wtype's virtual keyboard, closed from the menu (F10). In GNOME
Shell a markup larger than the 4 MiB that GNOME keeps of a clipboard whose
owner has gone, with the overview open (the background copy gets no focus)
and SIGTERM: standard error says what a paste may give.

Each compositor's part passes, fails or is skipped on its own.

usage: wayland_window_test.py KALUPA E2E_TOOL KALUPA_CONVERT
"""

import os
import signal
import subprocess
import sys
import time
import uuid

from xsession import Checks, need, stop, wait_until
from wsession import GnomeShell, Mutter, Sway, Weston
from wayland_batch_mode_test import TABLE, Program, convert, file_state, run_parts

# Where the kiosk shell puts the menu bar's first item, "Soubor", and an empty
# stretch of the menu bar at its other end.
MENU_SOUBOR = (30, 8)
MENU_BAR_END = (1000, 8)
# A point of the X display below Weston's window (1024x600 at the corner of the
# 1024x768 screen).
OFF_WESTON = (512, 700)


def check_weston(checks, kalupa, tool, converter):
    xdotool = need("xdotool")
    need("xwd")
    program_dir = os.path.dirname(os.path.realpath(kalupa))
    sub = f"e2e-wlwindow-{uuid.uuid4().hex[:12]}.dat"
    params = os.path.join(program_dir, sub)
    subprocess.run([tool, "params", params], check=True)
    window = None
    try:
        before = file_state(params)
        want = convert(converter, params, TABLE)
        with Weston(shell="kiosk") as weston:
            x = dict(weston.display.env)
            keys = lambda *args: subprocess.run([xdotool, *args], env=x, timeout=30, check=True)
            weston.put_clipboard(TABLE)
            # The platform is chosen as a user's desktop would have it: Wayland
            # beside an X display.
            errors = open(os.path.join(weston.runtime, "kalupa.err"), "w+b")
            window = weston.popen([kalupa, "-n", "-d", params], env={"DISPLAY": weston.display.name},
                                  stderr=errors)
            # The menu bar is light; Weston's empty output is dark.
            shown = wait_until(lambda: min(weston.pixel(*MENU_BAR_END)) > 150, limit=30)
            checks.check(shown, "the main window fills Weston's output")
            target = weston.x_window()
            checks.check(target is not None, "Weston's window is on the X display")
            if shown and target:
                # A busy machine may draw the window before it takes keys: the
                # keys go again until the copy has reached the clipboard (the
                # four steps from the table on the clipboard are repeatable).
                for _ in range(5):
                    keys("windowfocus", "--sync", target)
                    time.sleep(0.5)  # the window has the focus once it is drawn
                    for key in ("F5", "F6", "F7", "F8"):
                        keys("key", "--clearmodifiers", key)
                        time.sleep(0.3)
                    # Each look at the clipboard maps a surface of wl-paste's
                    # own, so the looks are few.
                    if wait_until(lambda: weston.get_clipboard() == want, limit=4, every=0.5):
                        break
                # "Zavřít" is the last item of the "Soubor" menu. A busy machine
                # may open the menu after the keys came: then they went to the
                # window, which ignores them, and the next round tries again.
                # Weston's pointer can be out of step with the X pointer (its
                # X11 backend follows the X pointer's relative motion from
                # where it entered Weston's window): then every click lands at
                # the window's corner. Entering the window anew puts Weston's
                # pointer where the X pointer enters.
                for _ in range(10):
                    keys("mousemove", str(OFF_WESTON[0]), str(OFF_WESTON[1]))
                    time.sleep(0.2)
                    keys("mousemove", str(MENU_SOUBOR[0]), str(MENU_SOUBOR[1]))
                    time.sleep(0.2)
                    keys("click", "1")
                    time.sleep(0.5)
                    keys("key", "Up")
                    time.sleep(0.2)
                    keys("key", "Return")
                    if wait_until(lambda: window.poll() is not None, limit=3):
                        break
                    keys("key", "Escape")
            try:
                code = window.wait(timeout=30)
            except subprocess.TimeoutExpired:
                code = None
            checks.equal(code, 0, "the window closes from its menu, exit code 0")
            errors.seek(0)
            checks.equal(errors.read().decode("utf-8", "replace"), "", "nothing on standard error")
            errors.close()
            checks.equal(weston.get_clipboard(), want,
                         "after the window has closed the clipboard holds the markup of the table")
            checks.equal(weston.get_clipboard(), want, "the markup is still there at a second paste")
            checks.equal(file_state(params), before, "-n: the parameter file is untouched")
            checks.check(len(weston.processes_of(kalupa)) == 1, "one background process serves the markup")
            weston.put_clipboard("jiný obsah")
            checks.check(wait_until(lambda: not weston.processes_of(kalupa)),
                         "no Kalupa process is left once another program owns the clipboard")
    finally:
        if window is not None:
            stop(window)
        os.unlink(params)


# evdev key codes, sent through mutter's RemoteDesktop session.
F5, F6, F7, F8, F4, ALT, SUPER, ESCAPE = 63, 64, 65, 66, 62, 56, 125, 1

# A table whose markup is larger than GNOME's own copy of a clipboard whose
# owner has gone keeps (its first 4 MiB).
def big_table():
    return "".join(f"Řádek {i}\tŽluťoučký kůň\t{i * 7}\r\n" for i in range(100000))


class RemoteDesktopKeys:
    """Keys through mutter's RemoteDesktop session (mutter, GNOME Shell)."""

    def __init__(self, shell):
        self.shell = shell

    def copy(self):
        for key in (F5, F6, F7, F8):
            self.shell.key(key)
            time.sleep(0.5)

    def close(self):
        self.shell.key(ALT, F4)


class VirtualKeyboardKeys:
    """Keys through wtype's virtual keyboard (sway). The keyboard is new at
    each run: a pause first lets the window take it before the keys come."""

    def __init__(self, compositor, wtype):
        self.compositor, self.wtype = compositor, wtype

    def send(self, *keys):
        args = [self.wtype, "-s", "2000"]
        for key in keys:
            args += ["-k", key, "-s", "500"]
        self.compositor.run(args, timeout=60)

    def copy(self):
        self.send("F5", "F6", "F7", "F8")

    def close(self):
        # "Zavřít", the last item of the first menu.
        self.send("F10", "Up", "Return")


def copy_in_window(checks, shell, program, params, table, want, what, keys=None):
    """Starts the window, sends F5 to F8 until the markup is on the
    clipboard; the window's process."""
    keys = keys or RemoteDesktopKeys(shell)
    errors = open(os.path.join(shell.runtime, "kalupa.err"), "w+b")
    window = shell.popen([program.path, "-n", "-d", params], stderr=errors)
    window.errors = errors
    copied = False
    # A busy machine may map the window after the first keys: they go
    # again until the copy has reached the clipboard.
    for _ in range(8):
        # The table again each round: a round whose F5 came too early may
        # have copied the markup of what it found. wl-copy and wl-paste take
        # the focus for a moment, which goes back to the window a moment
        # later; keys sent meanwhile are lost, and the round goes again.
        shell.put_clipboard(table)
        time.sleep(1)
        keys.copy()
        if wait_until(lambda: shell.get_clipboard() == want, limit=6, every=1):
            copied = True
            break
    checks.check(copied, what("F5 to F8 put the markup of the table on the clipboard"))
    return window


def errors_of(window):
    window.errors.seek(0)
    text = window.errors.read().decode("utf-8", "replace")
    window.errors.close()
    return text


def check_mutter_like(checks, shell, kalupa, tool, converter, keys=None):
    """The window in mutter or GNOME Shell, keys through RemoteDesktop:
    F5 to F8, then Alt+F4 (in sway through a virtual keyboard, closed from
    its menu); the markup stays after the window has gone."""
    name = shell.name
    what = lambda text: f"{name}: {text}"
    keys = keys or RemoteDesktopKeys(shell)
    program = Program(shell, kalupa, tool)
    params = program.params("window.dat")
    before = file_state(params)
    want = convert(converter, params, TABLE)
    window = copy_in_window(checks, shell, program, params, TABLE, want, what, keys)
    try:
        closed = False
        for _ in range(5):
            keys.close()
            if wait_until(lambda: window.poll() is not None, limit=20):
                closed = True
                break
        checks.check(closed, what("the window closes"))
        checks.equal(window.returncode, 0, what("exit code 0"))
        checks.equal(errors_of(window), "", what("nothing on standard error"))
        checks.equal(shell.get_clipboard(), want, what("after the close the clipboard holds the markup"))
        checks.equal(file_state(params), before, what("-n: the parameter file is untouched"))
        checks.check(len(program.left()) == 1, what("one background process serves the markup"))
        shell.put_clipboard("jiný obsah")
        checks.check(wait_until(lambda: not program.left()),
                     what("no Kalupa process is left once another program owns the clipboard"))
    finally:
        stop(window)


def check_gnome_overview(checks, shell, kalupa, tool, converter):
    """GNOME Shell: a markup larger than 4 MiB copied in the window, then the
    overview opened (it takes the focus, so the background copy cannot take
    the clipboard) and SIGTERM: standard error says why and what a paste may
    give, and a paste gives exactly that, never more or other bytes."""
    what = lambda text: f"GNOME Shell, overview: {text}"
    program = Program(shell, kalupa, tool)
    params = program.params("big.dat")
    table = big_table()
    want = convert(converter, params, table)
    checks.check(len(want.encode()) > 4 << 20, what("the markup is larger than 4 MiB"))
    window = copy_in_window(checks, shell, program, params, table, want, what)
    try:
        shell.key(SUPER)
        time.sleep(1)  # the overview's animation; nothing is checked on it
        window.send_signal(signal.SIGTERM)
        try:
            code = window.wait(timeout=60)
        except subprocess.TimeoutExpired:
            code = None
        checks.equal(code, 1, what("SIGTERM closes the window; the hand-over failed: exit code 1"))
        lines = errors_of(window).splitlines()
        checks.check(len(lines) == 1 and lines[0].startswith("kalupa: Schránku nelze předat: ")
                     and "prvních 4194304 bajtů" in lines[0],
                     what(f"one line says why and what a paste may give ({lines})"))
        shell.key(ESCAPE)
        got = None
        for _ in range(5):
            got = shell.get_clipboard()
            if got is not None:
                break
            shell.key(ESCAPE)
        cut = want.encode()[:4 << 20].decode("utf-8", "ignore")
        checks.check(got in ("", None, want, cut),
                     what(f"a paste gives nothing, the whole markup or its first 4 MiB ({len(got or '')} characters)"))
        checks.check(wait_until(lambda: not program.left()), what("no Kalupa process is left"))
    finally:
        stop(window)


def main():
    kalupa, tool, converter = sys.argv[1:4]
    checks = Checks()

    def mutter():
        with Mutter() as shell:
            shell.keyboard()
            check_mutter_like(checks, shell, kalupa, tool, converter)

    def sway():
        wtype = need("wtype")
        with Sway() as shell:
            check_mutter_like(checks, shell, kalupa, tool, converter, VirtualKeyboardKeys(shell, wtype))

    def gnome_shell():
        with GnomeShell() as shell:
            shell.keyboard()
            checks.check(shell.leave_overview(), "GNOME Shell: the overview closes, a client gets the focus")
            check_mutter_like(checks, shell, kalupa, tool, converter)
            check_gnome_overview(checks, shell, kalupa, tool, converter)

    return run_parts(checks, [("Weston", lambda: check_weston(checks, kalupa, tool, converter)),
                              ("sway", sway), ("mutter", mutter), ("GNOME Shell", gnome_shell)])


if __name__ == "__main__":
    sys.exit(main())
