"""A private X display for one end-to-end test, and the clipboard on it."""

import os
import select
import shutil
import subprocess
import sys
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for these drivers

# The parameter file's first line, with the version the build was made for
# (ctest passes it from project(VERSION)).
VERSION_LINE = b"Verze " + os.environ.get("KALUPA_VERSION", "").encode() + b"\r\n"


def need(program):
    path = shutil.which(program)
    if path is None:
        print(f"SKIP: {program} is not installed")
        sys.exit(SKIP)
    return path


class Display:
    """Xvfb on a free display number chosen by the server itself.

    -noreset: by default an X server resets when its last client leaves, and
    a client that connects during the reset is turned away ("Connection reset
    by peer"). Tests start and end clients one after another, and on a busy
    machine the next one came during a reset."""

    def __init__(self):
        need("Xvfb")
        need("xclip")
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-noreset", "-screen", "0", "1024x768x24"],
            pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ)
        self.env["DISPLAY"] = self.name
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("KALUPA_CLIPBOARD_SERVER", None)

    def close(self):
        stop(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def put_clipboard(self, text):
        """Puts UTF-8 text on the clipboard; xclip then serves it in the background.
        True once the clipboard gives the text back: xclip's parent may return
        before its background child owns the selection, and a busy machine
        shows that gap."""
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode("utf-8"),
                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, timeout=10)
        return wait_until(lambda: self.get_clipboard() == text)

    def get_clipboard(self):
        """The clipboard's text as UTF-8, or None when nobody serves it."""
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
        if result.returncode != 0:
            return None
        return result.stdout.decode("utf-8")


def serve_both(probe, display, text_path, html_path):
    """The clipboard probe offering the text and the HTML until another
    program takes the clipboard; None when it did not start serving."""
    proc = subprocess.Popen([probe, "--serve", text_path, html_path], env=display.env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    ready, _, _ = select.select([proc.stdout], [], [], 20)
    if not ready or proc.stdout.readline().strip() != b"serving":
        stop(proc)
        return None
    return proc


def stop(proc):
    """Ends a process this test started: politely, then for sure."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def processes_of(executable, display):
    """PIDs of live processes running `executable` on `display`."""
    return processes_with(executable, f"DISPLAY={display}")


def processes_with(executable, variable):
    """PIDs of live processes running `executable` whose environment holds
    `variable` ("NAME=value")."""
    target = os.path.realpath(executable)
    mark = variable.encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.realpath(f"/proc/{entry}/exe") != target:
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read().split(b"\0")
            with open(f"/proc/{entry}/stat", "rb") as f:
                state = f.read().rsplit(b")", 1)[1].split()[0]
        except OSError:
            continue
        if state != b"Z" and mark in environ:
            found.append(int(entry))
    return found


def wait_until(condition, limit=10.0, every=0.05):
    """Polls `condition` every `every` s until it holds; False when it still
    fails after `limit` s."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(every)
    return condition()


class Checks:
    """Collects failed checks and reports them at the end."""

    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.failures.append(what)

    def equal(self, got, want, what):
        ok = got == want
        self.check(ok, what)
        if not ok:
            print(f"     got:  {got!r}\n     want: {want!r}")

    def finish(self):
        if self.failures:
            print(f"{len(self.failures)} check(s) failed")
            return 1
        return 0
