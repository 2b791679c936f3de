"""The live preview started in the window as a user starts it: the real
kalupa on an Xvfb display of its own, no engine flags in its environment
(as root, which CI is, the engine's sandbox cannot run: the window must
start it without one rather than end). A table pasted and converted, F11
shows the preview: the engine's page renderer starts and the window lives
on. Without OpenGL the engine cannot start: the window says so and lives
on."""

import os
import subprocess
import sys
import tempfile
import uuid

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Checks, need, stop, wait_until  # noqa: E402


def engine_processes(mark):
    """(pid, parent pid) of the live web engine processes started by the
    process tree that carries `mark` in its environment."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if mark not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                if not f.read().split(b"\0")[0].endswith(b"QtWebEngineProcess"):
                    continue
            with open(f"/proc/{entry}/stat", "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != b"Z":
            found.append((int(entry), int(fields[1])))
    return found


def renderer_started(mark):
    """Whether the engine has forked a page renderer: an engine process
    whose parent is one too (its zygote)."""
    processes = engine_processes(mark)
    pids = {pid for pid, _ in processes}
    return any(parent in pids for _, parent in processes)


def show_preview(checks, xdotool, kalupa, opengl):
    """Starts the window, pastes and converts a table and shows the preview;
    with OpenGL the engine's renderer must start, without it the engine must
    not, and either way the window lives on."""
    what = "" if opengl else "without OpenGL: "
    with xsession.Display() as display, tempfile.TemporaryDirectory(prefix="kalupa-") as home:
        marker = f"KALUPA_PREVIEW_START={uuid.uuid4()}"
        env = dict(display.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   QT_QPA_PLATFORM="xcb")
        for name in ("QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS",
                     "QT_XCB_GL_INTEGRATION"):
            env.pop(name, None)
        if not opengl:
            env["QT_XCB_GL_INTEGRATION"] = "none"
        name, value = marker.split("=", 1)
        env[name] = value
        log_path = os.path.join(home, "kalupa.log")
        log = open(log_path, "wb")
        proc = subprocess.Popen([kalupa, "-n"], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=log)
        failed = len(checks.failures)
        try:
            windows = []

            def shown():
                windows[:] = subprocess.run(
                    [xdotool, "search", "--onlyvisible", "--pid", str(proc.pid)], env=display.env,
                    capture_output=True, text=True).stdout.split()
                return bool(windows)

            checks.check(wait_until(shown, 30), what + "the window is shown")
            if windows:
                subprocess.run([xdotool, "windowfocus", "--sync", windows[0]], env=display.env,
                               timeout=30)
                # A table pasted and converted, then the preview shown.
                display.put_clipboard("Zbo\u017e\u00ed\tCena\n\u010caj\t12\n")
                for key in ("F5", "F6", "F11"):
                    subprocess.run([xdotool, "key", "--clearmodifiers", key], env=display.env,
                                   timeout=30)
                if opengl:
                    started = wait_until(lambda: renderer_started(marker.encode()) or
                                         proc.poll() is not None, 60) and proc.poll() is None
                    checks.check(started, "F11 starts the preview's page renderer")
                # An engine that cannot draw would end the window soon after.
                checks.check(not wait_until(lambda: proc.poll() is not None, 5),
                             what + "the window lives on with its preview")
                if not opengl:
                    checks.check(not engine_processes(marker.encode()),
                                 what + "the engine is not started")
        finally:
            stop(proc)
            log.close()
            if len(checks.failures) > failed:
                with open(log_path, "rb") as f:
                    print(f.read().decode(errors="replace")[-2000:])


def main():
    kalupa = sys.argv[1]
    xdotool = need("xdotool")
    checks = Checks()
    for opengl in (True, False):
        show_preview(checks, xdotool, kalupa, opengl)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
