#!/usr/bin/env python3
"""`kalupa -a` on Wayland, in Weston and GNOME's mutter (no data-control: the
clipboard is reached with the keyboard focus) and in sway and KDE's KWin
(data-control): the clipboard's table comes
back on the clipboard as the markup that kalupa-convert makes of it under the
same parameter file, still there after the program has ended, and no Kalupa
process is left once another program takes the clipboard. An empty or non-text
clipboard gives the markup of a table without data rows. Where the clipboard
cannot be reached (no compositor, no seat, a seat without a keyboard, a
compositor that gives no focus)
the program says so in one line and exits with 1, and the parameter file stays
as it was. Under QT_QPA_PLATFORM=xcb in KWin with XWayland, the X11 background
copy serves a Wayland paste too, and ends once a Wayland program copies a text. In a session with both WAYLAND_DISPLAY and DISPLAY the program uses
Wayland unless QT_QPA_PLATFORM says otherwise.

The clipboard's HTML (wl-copy --type text/html, which offers the same bytes as
text too) gives the markup of its table, that of kalupa-convert --input html;
with "Vkládat tabulku z HTML" off, the markup of the text: in every compositor.

Each compositor's part passes, fails or is skipped (a tool it needs is not
installed) on its own; a failed check fails the test whatever was skipped.

usage: wayland_batch_mode_test.py KALUPA E2E_TOOL KALUPA_CONVERT FIXTURES
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from xsession import SKIP, Checks, VERSION_LINE, wait_until
from wsession import GnomeShell, KWin, Mutter, Sway, Weston

TABLE = "Zboží\tCena\tPoznámka\r\nŽluťoučký kůň\t1 200\tpěl ďábelské ódy\r\nČaj\t35\t\r\n"
MERGED = "Souhrn~\t\t\r\na\tb\t~\r\nc\t\td\r\n"
PNG = b"\x89PNG\r\n\x1a\n" + bytes(range(64))


def convert(tool, params, table):
    """The expected markup: the converter's output, Windows-1250 decoded."""
    run = subprocess.run([tool, "--params", params], input=table.encode("cp1250"),
                         capture_output=True, timeout=60, check=True)
    return run.stdout.decode("cp1250")


def file_state(path):
    with open(path, "rb") as f:
        content = f.read()
    st = os.stat(path)
    return content, st.st_ino, st.st_mtime_ns


class Program:
    """A copy of kalupa in a folder of the compositor's user, so that the
    parameter files beside it belong to that user."""

    def __init__(self, compositor, kalupa, tool):
        self.compositor = compositor
        self.dir = compositor.private_dir()
        self.path = os.path.join(self.dir, "kalupa")
        shutil.copy2(kalupa, self.path)
        compositor.give(self.path)
        self.tool = tool

    def params(self, name, *settings):
        path = os.path.join(self.dir, name)
        subprocess.run([self.tool, "params", path, *settings], check=True)
        self.compositor.give(path)
        return path

    def batch(self, args, env=None):
        # -d names a file of this folder by its absolute name: a relative one
        # would be taken in the user's settings folder.
        args = [os.path.join(self.dir, a) if i > 0 and args[i - 1] == "-d" else a
                for i, a in enumerate(args)]
        # The timeout guards against a window left open; the batch mode closes by itself.
        return self.compositor.run([self.path, *args], env=env, capture_output=True, timeout=60)

    def left(self):
        return self.compositor.processes_of(self.path)


def check_batch(checks, compositor, program, converter, defaults, fresh=True):
    """`fresh`: nothing has been copied in the compositor yet."""
    name = compositor.name
    what = lambda text: f"{name}: {text}"

    # 0. A fresh compositor's empty clipboard: the pipeline runs on an empty
    # input. (Weston keeps a copy of every text selection, so this is the one
    # moment its clipboard is empty.)
    if fresh:
        checks.equal(compositor.get_clipboard(), None, what("the clipboard is empty at first"))
        run = program.batch(["-a", "-n", "-d", "empty.dat"])
        checks.equal(run.returncode, 0, what("-a with an empty clipboard: exit code 0"))
        checks.equal(compositor.get_clipboard(), convert(converter, defaults, ""),
                     what("-a with an empty clipboard: the markup of a table without data rows"))

    # 1. No parameter file yet: the defaults convert, the file is saved.
    compositor.put_clipboard(TABLE)
    start = time.monotonic()
    run = program.batch(["-a", "-d", "fresh.dat"])
    took = time.monotonic() - start
    print(f"     {name}: kalupa -a returned after {took:.2f} s")
    checks.equal(run.returncode, 0, what("-a: exit code 0"))
    checks.equal(run.stderr.decode("utf-8", "replace"), "", what("-a: nothing on standard error"))
    want = convert(converter, defaults, TABLE)
    checks.equal(compositor.get_clipboard(), want, what("-a: the clipboard holds the markup of the table"))
    checks.equal(compositor.get_clipboard(), want, what("-a: the markup is still there at a second paste"))
    fresh = os.path.join(program.dir, "fresh.dat")
    checks.check(os.path.isfile(fresh) and open(fresh, "rb").read().startswith(VERSION_LINE),
                 what("-a: the parameter file is saved at the end"))
    checks.check(wait_until(lambda: len(program.left()) == 1),
                 what("-a: one background process serves the markup"))

    # 2. -n: merging on from the file; the file stays exactly as it was.
    merge = program.params("merge.dat", "chbSlucovatBunky=1")
    before = file_state(merge)
    compositor.put_clipboard(MERGED)
    run = program.batch(["-a", "-n", "-d", "merge.dat"])
    checks.equal(run.returncode, 0, what("-a -n: exit code 0"))
    want = convert(converter, merge, MERGED)
    checks.check('colspan="3"' in want and 'colspan="2"' in want, "the expected markup merges cells")
    checks.equal(compositor.get_clipboard(), want, what("-a -n: the clipboard holds the merged markup"))
    checks.equal(file_state(merge), before, what("-a -n: the parameter file is untouched"))

    # 3. The program that holds the markup ends when another takes the clipboard.
    compositor.put_clipboard("jiný obsah")
    checks.check(wait_until(lambda: not program.left()),
                 what("no Kalupa process is left once another program owns the clipboard"))
    checks.equal(compositor.get_clipboard(), "jiný obsah", what("the other program's text is on the clipboard"))

    # 4. A clipboard with an image only: the pipeline runs on an empty input.
    compositor.put_clipboard(PNG, "image/png")
    run = program.batch(["-a", "-n", "-d", "merge.dat"])
    checks.equal(run.returncode, 0, what("-a with an image on the clipboard: exit code 0"))
    checks.equal(compositor.get_clipboard(), convert(converter, merge, ""),
                 what("-a with an image on the clipboard: the markup of a table without data rows"))
    compositor.put_clipboard("konec")
    checks.check(wait_until(lambda: not program.left()), what("no Kalupa process is left at the end"))


def get_bytes(compositor, args):
    """What wl-paste gives with `args`; b"" when it fails or waits too long."""
    try:
        result = compositor.run(["wl-paste", "--no-newline"] + args, capture_output=True, timeout=15)
    except subprocess.TimeoutExpired:
        return b""
    return result.stdout if result.returncode == 0 else b""


def check_html(checks, compositor, program, converter, fixtures):
    """The HTML flavour of a copied table: its table's markup, read in the same
    focus (or data-control request) as the text; with the option off, none."""
    name = compositor.name
    defaults = program.params("html.dat")
    off_dir = compositor.private_dir()
    off = os.path.join(off_dir, "off.dat")
    subprocess.run([program.tool, "params", off], check=True)
    compositor.give(off)
    ini = os.path.join(off_dir, "kalupa_nastaveni.ini")
    with open(ini, "wb") as f:
        f.write(b"htmlPaste=0\n")
    compositor.give(ini)
    for page in ("libreoffice_calc.html", "chromium.html"):
        path = os.path.join(fixtures, page)
        with open(path, "rb") as f:
            html = f.read()
        want = subprocess.run([converter, "--params", defaults, "--input", "html", "--from", "utf-8", path],
                              capture_output=True, timeout=60, check=True).stdout.decode("cp1250")
        checks.check('colspan="3"' in want, f"{name}, {page}: the table's markup merges the title")
        compositor.put_clipboard(html, "text/html")
        run = program.batch(["-a", "-n", "-d", "html.dat"])
        checks.equal(run.returncode, 0, f"{name}, {page}: exit code 0")
        checks.equal(compositor.get_clipboard(), want, f"{name}, {page}: the clipboard holds the table's markup")
        # The copy as a table: the same text, and the table as text/html
        # beside it, served after the program has ended.
        compositor.put_clipboard(html, "text/html")
        run = program.batch(["-a", "--rich", "-n", "-d", "html.dat"])
        checks.equal(run.returncode, 0, f"{name}, {page}, --rich: exit code 0")
        checks.equal(compositor.get_clipboard(), want, f"{name}, {page}, --rich: the text is the same markup")
        types = get_bytes(compositor, ["--list-types"]).decode("utf-8", "replace").split()
        checks.check("text/html" in types, f"{name}, {page}, --rich: text/html is offered ({' '.join(types)})")
        rich = get_bytes(compositor, ["--type", "text/html"])
        checks.check(rich.startswith(b'<meta charset="utf-8">') and b'colspan="3"' in rich
                     and b'style="text-align:' in rich,
                     f"{name}, {page}, --rich: the HTML is the table with its alignment inline")
        compositor.put_clipboard(html, "text/html")
        run = program.batch(["-a", "-n", "-d", off])
        checks.equal(run.returncode, 0, f"{name}, {page}, HTML off: exit code 0")
        # wl-copy offers text/html as text too: off, its bytes are the table.
        text = subprocess.run([converter, "--params", off, "--from", "utf-8"], input=html, capture_output=True,
                              timeout=60, check=True).stdout.decode("cp1250")
        checks.check(text != want, f"{name}, {page}: the text's markup is not the table's")
        checks.equal(compositor.get_clipboard(), text, f"{name}, {page}, HTML off: the markup of the clipboard's text")
    compositor.put_clipboard("konec")
    checks.check(wait_until(lambda: not program.left()), f"{name}: no Kalupa process is left after the HTML")


def check_platform_choice(checks, weston, program, converter, defaults):
    """Weston's Xvfb stands for XWayland: its clipboard is not Wayland's, so
    where the markup lands tells which platform the program chose."""
    both = {"DISPLAY": weston.display.name}
    want = convert(converter, defaults, TABLE)
    weston.put_clipboard(TABLE)
    run = program.batch(["-a", "-n", "-d", "fresh.dat"], env=both)
    checks.equal(run.returncode, 0, "WAYLAND_DISPLAY and DISPLAY: exit code 0")
    checks.equal(weston.get_clipboard(), want, "WAYLAND_DISPLAY and DISPLAY: the markup is on Wayland's clipboard")
    checks.equal(weston.display.get_clipboard(), None, "WAYLAND_DISPLAY and DISPLAY: the X clipboard is untouched")

    weston.display.put_clipboard(MERGED)
    weston.put_clipboard("zůstane")
    run = program.batch(["-a", "-n", "-d", "fresh.dat"], env=dict(both, QT_QPA_PLATFORM="xcb"))
    checks.equal(run.returncode, 0, "QT_QPA_PLATFORM=xcb: exit code 0")
    checks.equal(weston.display.get_clipboard(), convert(converter, defaults, MERGED),
                 "QT_QPA_PLATFORM=xcb: the X clipboard's table comes back as markup there")
    checks.equal(weston.get_clipboard(), "zůstane", "QT_QPA_PLATFORM=xcb: Wayland's clipboard is untouched")

    # A WAYLAND_DISPLAY whose compositor is gone: X11 it is.
    weston.display.put_clipboard(TABLE)
    run = program.batch(["-a", "-n", "-d", "fresh.dat"], env=dict(both, WAYLAND_DISPLAY="chybi-0"))
    checks.equal(run.returncode, 0, "a dead WAYLAND_DISPLAY beside DISPLAY: exit code 0")
    checks.equal(weston.display.get_clipboard(), want,
                 "a dead WAYLAND_DISPLAY beside DISPLAY: the markup is on the X clipboard")
    weston.display.put_clipboard("jiný")
    checks.check(wait_until(lambda: not program.left()), "no Kalupa process is left on the X display")


def check_x11_copy_in_kwin(checks, kwin, program, converter, defaults):
    """Under QT_QPA_PLATFORM=xcb in a Plasma session, the X11 background copy
    serves Wayland programs too, and ends when a Wayland program copies a
    text, which KWin does not pass to the X clipboard while no X11 window is
    active."""
    what = lambda text: f"KWin with XWayland, xcb: {text}"
    x_clipboard = lambda: kwin.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                                   timeout=15).stdout.decode("utf-8", "replace")
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], env=kwin.env,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    kwin.procs.append(owner)
    owner.stdin.write(TABLE.encode("utf-8"))
    owner.stdin.close()
    checks.check(wait_until(lambda: x_clipboard() == TABLE), what("the table is on the X clipboard"))
    run = program.batch(["-a", "-n", "-d", "defaults.dat"], env={"QT_QPA_PLATFORM": "xcb"})
    checks.equal(run.returncode, 0, what("-a: exit code 0"))
    checks.equal(x_clipboard(), convert(converter, defaults, TABLE),
                 what("-a: the X clipboard holds the markup"))
    checks.check(wait_until(lambda: len(program.left()) == 1),
                 what("-a: one background process serves the markup"))
    # KWin passes the X clipboard on to Wayland only while an X window is
    # active: the background copy puts the markup on Wayland's clipboard
    # itself, through data-control (a paste waited for ever before).
    checks.equal(kwin.get_clipboard(), convert(converter, defaults, TABLE),
                 what("a Wayland program pastes the markup"))
    time.sleep(2)
    checks.equal(len(program.left()), 1, what("the background process goes on serving"))
    kwin.put_clipboard("jiný text")
    checks.check(wait_until(lambda: not program.left(), limit=20),
                 what("the background process ends once a Wayland program has copied a text"))


def check_failures(checks, kalupa, tool, work):
    """Without a clipboard to reach: one line, exit code 1, the parameter file
    as it was (no -n, so only the failure keeps it from being saved)."""
    program_dir = os.path.dirname(os.path.realpath(kalupa))
    runtime = tempfile.mkdtemp(prefix="kalupa-nowl-", dir=work)
    base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": runtime, "TMPDIR": work}
    cases = [
        ("a WAYLAND_DISPLAY without compositor", {"WAYLAND_DISPLAY": "chybi-0"}),
        ("QT_QPA_PLATFORM=wayland without compositor", {"WAYLAND_DISPLAY": "chybi-0", "QT_QPA_PLATFORM": "wayland"}),
        ("neither WAYLAND_DISPLAY nor DISPLAY", {}),
        ("QT_QPA_PLATFORM=xcb without DISPLAY", {"QT_QPA_PLATFORM": "xcb"}),
    ]
    sub = f"e2e-nowl-{os.getpid()}.dat"
    params = os.path.join(program_dir, sub)
    subprocess.run([tool, "params", params, "chbSlucovatBunky=1"], check=True)
    try:
        before = file_state(params)
        for case, env in cases:
            run = subprocess.run([kalupa, "-a", "-d", params], env=dict(base, **env), stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=60)
            lines = run.stderr.decode("utf-8", "replace").splitlines()
            checks.equal(run.returncode, 1, f"{case}: exit code 1")
            checks.check(len(lines) == 1 and lines[0].startswith("kalupa: Schránku nelze přečíst: "),
                         f"{case}: one line on standard error ({lines})")
            checks.equal(file_state(params), before, f"{case}: the parameter file is untouched")
    finally:
        os.unlink(params)


# Compositors that are there but give no clipboard: Weston's headless backend
# has no seat at all; mutter's seat has no keyboard until a key was sent.
WESTON_REFUSALS = (("Weston without a seat", lambda: Weston(backend="headless")),
                   ("Weston with a locked screen", lambda: Weston(idle_time=1)))
MUTTER_REFUSALS = (("mutter without a keyboard", Mutter),)


def check_refusals(checks, kalupa, tool, cases):
    """The compositors of `cases` refuse the clipboard: one line, exit 1."""
    for case, make in cases:
        with make() as weston:
            program = Program(weston, kalupa, tool)
            params = program.params("p.dat")
            before = file_state(params)
            if case.endswith("locked screen"):
                time.sleep(2.5)  # the screen locks after a second without input
            run = program.batch(["-a", "-d", "p.dat"])
            lines = run.stderr.decode("utf-8", "replace").splitlines()
            checks.equal(run.returncode, 1, f"{case}: exit code 1")
            checks.check(len(lines) == 1 and lines[0].startswith("kalupa: Schránku nelze přečíst: "),
                         f"{case}: one line on standard error ({lines})")
            checks.equal(file_state(params), before, f"{case}: the parameter file is untouched")
            checks.equal(program.left(), [], f"{case}: no Kalupa process is left")


def run_parts(checks, parts):
    """Runs each compositor's part on its own: a tool that one part lacks
    skips that part alone, and a failed check of any part fails the test.
    The exit code: 1 after a failure, 77 when every part was skipped, else 0."""
    ran, skipped = [], []
    for name, part in parts:
        print(f"---- {name}")
        try:
            part()
            ran.append(name)
        except SystemExit as exit:
            if exit.code != SKIP:
                raise
            skipped.append(name)
        except RuntimeError as error:  # a compositor that does not start
            checks.check(False, f"{name}: {error}")
            ran.append(name)
    for name in skipped:
        print(f"SKIP: {name}")
    if checks.failures:
        return checks.finish()
    if not ran:
        return SKIP
    return checks.finish()


def main():
    kalupa, tool, converter, fixtures = sys.argv[1:5]
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-wlbatch-")
    defaults = os.path.join(work, "defaults.dat")
    subprocess.run([tool, "params", defaults], check=True)

    def weston():
        with Weston() as weston:
            program = Program(weston, kalupa, tool)
            check_batch(checks, weston, program, converter, defaults)
            check_html(checks, weston, program, converter, fixtures)
            check_platform_choice(checks, weston, program, converter, defaults)

    def sway():
        with Sway() as sway:
            program = Program(sway, kalupa, tool)
            check_batch(checks, sway, program, converter, defaults)
            check_html(checks, sway, program, converter, fixtures)

    def mutter():
        with Mutter() as mutter:
            mutter.keyboard()
            program = Program(mutter, kalupa, tool)
            check_batch(checks, mutter, program, converter, defaults)
            check_html(checks, mutter, program, converter, fixtures)

    def gnome_shell():
        with GnomeShell() as shell:
            shell.keyboard()
            checks.check(shell.leave_overview(), "GNOME Shell: the overview closes, a client gets the focus")
            program = Program(shell, kalupa, tool)
            check_batch(checks, shell, program, converter, defaults, fresh=False)
            check_html(checks, shell, program, converter, fixtures)

    def kwin():
        with KWin() as kwin:
            program = Program(kwin, kalupa, tool)
            check_batch(checks, kwin, program, converter, defaults)
            check_html(checks, kwin, program, converter, fixtures)

    def kwin_xwayland():
        with KWin(xwayland=True) as kwin:
            program = Program(kwin, kalupa, tool)
            shutil.copyfile(defaults, os.path.join(program.dir, "defaults.dat"))
            kwin.give(os.path.join(program.dir, "defaults.dat"))
            check_x11_copy_in_kwin(checks, kwin, program, converter, defaults)

    try:
        return run_parts(checks, [
            ("Weston", weston), ("sway", sway), ("mutter", mutter),
            ("GNOME Shell", gnome_shell), ("KWin", kwin),
            ("KWin with XWayland", kwin_xwayland),
            ("no compositor", lambda: check_failures(checks, kalupa, tool, work)),
            ("Weston refusing", lambda: check_refusals(checks, kalupa, tool, WESTON_REFUSALS)),
            ("mutter refusing", lambda: check_refusals(checks, kalupa, tool, MUTTER_REFUSALS))])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
