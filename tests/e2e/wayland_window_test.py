#!/usr/bin/env python3
"""The window on Wayland, in Weston (kiosk shell, so the window fills the
output at its corner): the table on the clipboard is pasted (F5), converted
(F6, F7) and copied (F8) with keys sent to Weston's X11 window; after the window
has been closed from its menu ("Soubor", "Zavřít"), the clipboard still holds
the markup that kalupa-convert makes of the table, and the program that served
it ends once another program takes the clipboard.

usage: wayland_window_test.py KALUPA E2E_TOOL KALUPA_CONVERT
"""

import os
import subprocess
import sys
import time
import uuid

from xsession import Checks, need, stop, wait_until
from wsession import Weston
from wayland_batch_mode_test import TABLE, convert, file_state

# Where the kiosk shell puts the menu bar's first item, "Soubor", and an empty
# stretch of the menu bar at its other end.
MENU_SOUBOR = (30, 8)
MENU_BAR_END = (1000, 8)
# A point of the X display below Weston's window (1024x600 at the corner of the
# 1024x768 screen).
OFF_WESTON = (512, 700)


def main():
    kalupa, tool, converter = sys.argv[1:4]
    xdotool = need("xdotool")
    need("xwd")
    checks = Checks()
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
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
