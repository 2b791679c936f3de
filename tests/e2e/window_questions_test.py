#!/usr/bin/env python3
"""The window's two questions on a real X display, answered with the keyboard
as a user does: "Uložit jako (HTML)..." onto an existing page asks before
replacing it ("Zpět" brings the file dialog back and the page stays), and a
close whose parameter file cannot be written says so ("Zpět" keeps the window
open, "Zavřít i tak" closes it) besides the line on standard error.

usage: window_questions_test.py KALUPA
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from xsession import Checks, Display, need, stop, wait_until


class Window:
    """The program's windows on the display, reached with xdotool."""

    def __init__(self, xdotool, env, proc):
        self.xdotool = xdotool
        self.env = env
        self.proc = proc

    def ids(self):
        found = subprocess.run([self.xdotool, "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                               env=self.env, capture_output=True, text=True, timeout=30)
        return found.stdout.split()

    def named(self, title):
        found = subprocess.run([self.xdotool, "search", "--onlyvisible", "--name", title],
                               env=self.env, capture_output=True, text=True, timeout=30)
        return [i for i in found.stdout.split() if i in self.ids()]

    def keys(self, *keys):
        for key in keys:
            subprocess.run([self.xdotool, "key", "--clearmodifiers", key], env=self.env, timeout=30)
            time.sleep(0.1)

    def type(self, text):
        subprocess.run([self.xdotool, "type", "--delay", "20", text], env=self.env, timeout=60)

    def focus(self, window_id):
        subprocess.run([self.xdotool, "windowfocus", "--sync", window_id], env=self.env, timeout=30)
        time.sleep(0.3)

    def wait_for(self, count):
        """Waits until `count` windows of the program show; the newest's id."""
        wait_until(lambda: len(self.ids()) >= count, limit=20)
        ids = self.ids()
        return ids[-1] if len(ids) >= count else None


def main():
    kalupa = sys.argv[1]
    xdotool = need("xdotool")
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-questions-")
    proc = None
    try:
        page = os.path.join(work, "page.htm")
        with open(page, "w") as f:
            f.write("a page written by hand")
        # The parameter file's folder is a plain file: the close cannot save.
        blocked = os.path.join(work, "blocked")
        with open(blocked, "w") as f:
            f.write("no folder")
        stderr_path = os.path.join(work, "stderr.txt")
        with Display() as display:
            env = dict(display.env, XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work,
                       TMPDIR=work)
            display.put_clipboard("Název\tCena\r\nJablko\t12\r\n")
            with open(stderr_path, "wb") as err:
                proc = subprocess.Popen([kalupa, "-d", os.path.join(blocked, "p.dat")], env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=err)
            w = Window(xdotool, env, proc)
            main_id = w.wait_for(1)
            checks.check(main_id is not None, "the main window appears")
            if main_id is None:
                return checks.finish()
            w.focus(main_id)
            w.keys("F5", "F6", "F7")

            # The save question: "Zpět", then the dialog again, cancelled.
            w.keys("ctrl+s")
            dialog = w.wait_for(2)
            checks.check(dialog is not None, "Ctrl+S opens the save dialog")
            w.focus(dialog)
            w.type(page)
            w.keys("Return")
            question = wait_until(lambda: len(w.ids()) >= 2 and w.ids()[-1] != dialog, limit=20)
            checks.check(question, "choosing the existing page asks before replacing it")
            w.keys("Escape")  # "Zpět"
            back = wait_until(lambda: bool(w.named("Uložit HTML tabulku")), limit=20)
            checks.check(back, '"Zpět" brings the save dialog back')
            w.keys("Escape")  # the dialog, cancelled
            wait_until(lambda: len(w.ids()) == 1, limit=20)
            checks.equal(open(page).read(), "a page written by hand", "the page stays as it was")

            # Asked again, "Nahradit" replaces it with the markup.
            w.focus(main_id)
            w.keys("ctrl+s")
            dialog = w.wait_for(2)
            if dialog is not None:
                w.focus(dialog)
                w.keys("ctrl+a")
                w.type(page)
                w.keys("Return")
                wait_until(lambda: len(w.ids()) >= 2 and not w.named("Uložit HTML tabulku"), limit=20)
                w.keys("alt+n")  # "Nahradit"
            replaced = wait_until(lambda: "<table>" in open(page, encoding="cp1250").read(), limit=20)
            checks.check(replaced, '"Nahradit" replaces the page with the markup')

            # The close warning: "Zpět" keeps the window, "Zavřít i tak" closes it.
            wait_until(lambda: len(w.ids()) == 1, limit=20)
            w.focus(main_id)
            w.keys("alt+s", "z")  # "Soubor", "Zavřít" by their letters
            warned = wait_until(lambda: len(w.ids()) >= 2, limit=20)
            checks.check(warned, "a close that cannot save the settings asks first")
            w.keys("Escape")  # "Zpět"
            wait_until(lambda: len(w.ids()) == 1, limit=20)
            time.sleep(0.5)
            checks.check(proc.poll() is None and len(w.ids()) == 1, '"Zpět" keeps the window open')
            w.focus(main_id)
            w.keys("alt+s", "z")
            wait_until(lambda: len(w.ids()) >= 2, limit=20)
            w.keys("alt+i")  # "Zavřít i tak"
            ended = wait_until(lambda: proc.poll() is not None, limit=30)
            checks.check(ended and proc.returncode == 0, '"Zavřít i tak" closes the window, exit code 0')
            errors = open(stderr_path, encoding="utf-8", errors="replace").read()
            checks.check("nastavení nebylo uloženo do " + os.path.join(blocked, "p.dat") in errors,
                         "standard error names the file that was not saved")
    finally:
        if proc is not None:
            stop(proc)
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
