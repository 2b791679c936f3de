"""Wayland compositors for end-to-end tests, each started by the test with a
runtime directory of its own, and the clipboard in them through wl-clipboard:

- Weston with its X11 backend on a private Xvfb, a compositor without
  data-control (clients reach the clipboard with the keyboard focus);
- sway with the headless backend, a compositor with data-control. sway refuses
  to run as root, so a root test runs it, and every client, as the test user
  kalupa-test, made here when it does not exist yet;
- GNOME's mutter, headless with a virtual monitor, without data-control; its
  seat has a keyboard only once a RemoteDesktop session has sent a key;
- KDE's KWin with its virtual backend, with data-control;
- GNOME Shell, headless like mutter, which it is built on; it needs a system
  bus too, and starts in its overview, which holds the keyboard focus.

mutter, GNOME Shell and KWin run on a session bus of the test's own.
"""

import os
import pwd
import shutil
import struct
import subprocess
import sys
import tempfile

from xsession import SKIP, Display, need, processes_with, stop, wait_until

TEST_USER = "kalupa-test"


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def test_user():
    """(uid, gid) of the user the compositor and its clients run as."""
    if os.geteuid() != 0:
        return os.getuid(), os.getgid()
    try:
        entry = pwd.getpwnam(TEST_USER)
    except KeyError:
        useradd = shutil.which("useradd") or "/usr/sbin/useradd"
        if not os.path.exists(useradd):
            skip(f"no user {TEST_USER} and no useradd to make one")
        subprocess.run([useradd, "--system", "--user-group", "--no-create-home", "--home-dir",
                        "/nonexistent", "--shell", "/usr/sbin/nologin", TEST_USER], check=True)
        entry = pwd.getpwnam(TEST_USER)
    return entry.pw_uid, entry.pw_gid


class Compositor:
    """What both compositors share: the clients' environment and user, the
    clipboard, and stopping exactly the processes started here."""

    name = ""

    def __init__(self, uid, gid):
        self.uid, self.gid = uid, gid
        self.procs = []
        self.dirs = []
        self.runtime = self.private_dir(0o700)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime,
                    "XDG_RUNTIME_DIR": self.runtime, "TMPDIR": self.runtime, "LANG": "C.UTF-8"}
        # A sanitizer build's settings reach the program under test.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        # The system's Wayland libraries have no frame pointers: only the slow
        # unwinder follows their allocations back to Qt's Wayland plugin, whose
        # leaks tests/lsan.supp names.
        if "ASAN_OPTIONS" in self.env:
            self.env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        # The test user may not read the checkout: its own copy of the
        # suppressions.
        if "LSAN_OPTIONS" in self.env:
            options = []
            for option in self.env["LSAN_OPTIONS"].split(":"):
                if option.startswith("suppressions="):
                    copy = os.path.join(self.runtime, "lsan.supp")
                    shutil.copyfile(option.split("=", 1)[1], copy)
                    self.give(copy)
                    option = "suppressions=" + copy
                options.append(option)
            self.env["LSAN_OPTIONS"] = ":".join(options)

    def private_dir(self, mode=0o755):
        """A new folder owned by the clients' user."""
        path = tempfile.mkdtemp(prefix="kalupa-wl-")
        self.dirs.append(path)
        os.chmod(path, mode)
        os.chown(path, self.uid, self.gid)
        return path

    def give(self, path):
        """Hands a file made by the test to the clients' user."""
        os.chown(path, self.uid, self.gid)

    def _as_user(self):
        if os.geteuid() == 0 and self.uid != 0:
            return {"user": self.uid, "group": self.gid, "extra_groups": []}
        return {}

    def start(self, args, env, log, **kwargs):
        proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                **self._as_user(), **kwargs)
        self.procs.append(proc)
        return proc

    def run(self, args, env=None, timeout=30, **kwargs):
        """Runs a client in the compositor; `env` adds to the clients' environment."""
        return subprocess.run(args, env=dict(self.env, **(env or {})), stdin=kwargs.pop("stdin", subprocess.DEVNULL),
                              timeout=timeout, **self._as_user(), **kwargs)

    def popen(self, args, env=None, stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL):
        return subprocess.Popen(args, env=dict(self.env, **(env or {})), stdin=subprocess.DEVNULL,
                                stdout=stdout, stderr=stderr, **self._as_user())

    def put_clipboard(self, text, mime=None):
        """Puts UTF-8 text (or bytes of type `mime`) on the clipboard; wl-copy
        then serves it in the background."""
        data = text if isinstance(text, bytes) else text.encode("utf-8")
        self.run(["wl-copy"] + (["--type", mime] if mime else []), input=data,
                 stdin=None, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        if mime is None and isinstance(text, str):
            # wl-copy's background child offers the text: wait until it does.
            return wait_until(lambda: self.get_clipboard() == text)
        return True

    def get_clipboard(self):
        """The clipboard's text, decoded from UTF-8, or None when nobody serves it.
        (wl-paste waits for ever on KWin's empty clipboard: a wait that long
        is taken for none.)"""
        try:
            result = self.run(["wl-paste", "--no-newline"], capture_output=True, timeout=15)
        except subprocess.TimeoutExpired:
            return None
        if result.returncode != 0:
            return None
        return result.stdout.decode("utf-8")

    def processes_of(self, executable):
        """PIDs of live processes running `executable` in this compositor."""
        return processes_with(executable, f"XDG_RUNTIME_DIR={self.runtime}")

    def wait_for_socket(self, proc, socket=None):
        """The name of the compositor's socket once it listens."""
        def listening():
            names = [socket] if socket else [n for n in os.listdir(self.runtime)
                                             if n.startswith("wayland-") and not n.endswith(".lock")]
            return [n for n in names if n and os.path.exists(os.path.join(self.runtime, n))]
        if not wait_until(lambda: listening() or proc.poll() is not None, limit=30) or not listening():
            with open(self.log_path, "rb") as f:
                sys.stdout.write(f.read().decode("utf-8", "replace")[-3000:])
            self.close()
            raise RuntimeError(f"{self.name} did not start")
        return listening()[0]

    def close(self):
        for proc in reversed(self.procs):
            stop(proc)
        self.procs = []
        for path in self.dirs:
            shutil.rmtree(path, ignore_errors=True)
        self.dirs = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Weston(Compositor):
    """Weston on its own Xvfb, or with the headless backend, which has no seat;
    `shell` "kiosk" shows every window full-screen at the output's corner,
    where a test can click it."""

    name = "Weston"

    def __init__(self, shell="desktop", idle_time=0, backend="x11"):
        need("weston")
        need("wl-copy")
        need("wl-paste")
        super().__init__(os.getuid(), os.getgid())
        self.display = Display() if backend == "x11" else None
        socket = f"kalupa-weston-{os.getpid()}"
        self.log_path = os.path.join(self.runtime, "weston.log")
        env = dict(self.display.env if self.display else self.env, XDG_RUNTIME_DIR=self.runtime)
        with open(self.log_path, "wb") as log:
            proc = self.start(["weston", f"--backend={backend}-backend.so", f"--shell={shell}-shell.so",
                               f"--socket={socket}", "--no-config", f"--idle-time={idle_time}"], env, log)
        try:
            self.wait_for_socket(proc, socket)
        except RuntimeError:
            if self.display:
                self.display.close()
            raise
        self.env["WAYLAND_DISPLAY"] = socket

    def x_window(self):
        """Weston's own window on the X display."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.display.env,
                              capture_output=True, text=True, timeout=30).stdout
        for line in tree.splitlines():
            if '"Weston' in line:
                return line.split()[0]
        return None

    def pixel(self, x, y):
        """(red, green, blue) of the X display's pixel at x, y."""
        dump = subprocess.run(["xwd", "-root", "-silent"], env=self.display.env, capture_output=True,
                              timeout=30, check=True).stdout
        fields = struct.unpack(">25I", dump[:100])
        header, bpp, stride, colors = fields[0], fields[11], fields[12], fields[19]
        offset = header + colors * 12 + y * stride + x * (bpp // 8)
        value = int.from_bytes(dump[offset:offset + 4], "little" if fields[7] == 0 else "big")
        return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF

    def close(self):
        super().close()
        if self.display:
            self.display.close()
            self.display = None


class Sway(Compositor):
    """sway with the headless backend and no input devices, as the test user."""

    name = "sway"

    def __init__(self):
        need("sway")
        need("wl-copy")
        need("wl-paste")
        super().__init__(*test_user())
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as f:
            f.write("xwayland disable\n")
        self.give(config)
        self.log_path = os.path.join(self.runtime, "sway.log")
        env = dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        with open(self.log_path, "wb") as log:
            proc = self.start(["sway", "-c", config], env, log)
        self.env["WAYLAND_DISPLAY"] = self.wait_for_socket(proc)


class SessionBus:
    """A D-Bus session bus of the test's own, stopped by its process id."""

    def __init__(self, compositor):
        need("dbus-daemon")
        read_fd, write_fd = os.pipe()
        self.proc = compositor.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      f"--print-address={write_fd}"], compositor.env, subprocess.DEVNULL,
                                     pass_fds=(write_fd,))
        os.close(write_fd)
        with os.fdopen(read_fd) as address:
            self.address = address.readline().strip()
        if not self.address:
            raise RuntimeError("the session bus did not start")


class Mutter(Compositor):
    """mutter, headless, with a virtual monitor; keyboard() gives its seat a
    keyboard."""

    name = "mutter"

    def __init__(self):
        need("mutter")
        need("wl-copy")
        need("wl-paste")
        super().__init__(os.getuid(), os.getgid())
        self.env["DBUS_SESSION_BUS_ADDRESS"] = SessionBus(self).address
        socket = f"kalupa-mutter-{os.getpid()}"
        self.log_path = os.path.join(self.runtime, "mutter.log")
        with open(self.log_path, "wb") as log:
            proc = self.start(["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                               "1280x800", f"--wayland-display={socket}"], self.env, log)
        self.wait_for_socket(proc, socket)
        self.env["WAYLAND_DISPLAY"] = socket

    def keyboard(self):
        """Sends a key through a RemoteDesktop session, which stays open."""
        if not os.path.exists("/usr/bin/python3"):
            skip("no /usr/bin/python3 for the RemoteDesktop session")
        helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "remote_keyboard.py")

        def session():
            # GNOME Shell names RemoteDesktop on the bus a while after its
            # socket listens: a session asked for too early is asked again.
            proc = subprocess.Popen(["/usr/bin/python3", helper], env=self.env, stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            self.procs.append(proc)
            if proc.stdout.readline().strip() == b"ready":
                self.keys = proc
                return True
            stop(proc)
            return False
        if not wait_until(session, limit=30, every=0.5):
            raise RuntimeError(f"{self.name}'s RemoteDesktop session did not start")

    def key(self, *codes):
        """Presses the keys of evdev codes `codes` and releases them (keyboard() first)."""
        self.keys.stdin.write((" ".join(str(code) for code in codes) + "\n").encode())
        self.keys.stdin.flush()
        if self.keys.stdout.readline().strip() != b"sent":
            raise RuntimeError(f"{self.name} did not take the keys {codes}")


class SystemBus:
    """A D-Bus system bus of the test's own (GNOME Shell asks it for the
    accounts, the network and more), on a socket in the runtime folder."""

    def __init__(self, compositor):
        need("dbus-daemon")
        socket = os.path.join(compositor.runtime, "system_bus_socket")
        config = os.path.join(compositor.runtime, "system-bus.conf")
        with open(config, "w") as f:
            f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
""")
        compositor.start(["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile"], compositor.env,
                         subprocess.DEVNULL)
        if not wait_until(lambda: os.path.exists(socket), limit=30):
            raise RuntimeError("the system bus did not start")
        self.address = f"unix:path={socket}"


class GnomeShell(Mutter):
    """GNOME Shell, headless with a virtual monitor, on session and system
    buses of the test's own; keyboard() gives its seat a keyboard, and
    Escape then closes the overview it starts in."""

    name = "GNOME Shell"

    def __init__(self):
        need("gnome-shell")
        need("wl-copy")
        need("wl-paste")
        Compositor.__init__(self, os.getuid(), os.getgid())
        self.env["DBUS_SESSION_BUS_ADDRESS"] = SessionBus(self).address
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = SystemBus(self).address
        socket = f"kalupa-gnome-shell-{os.getpid()}"
        self.log_path = os.path.join(self.runtime, "gnome-shell.log")
        with open(self.log_path, "wb") as log:
            proc = self.start(["gnome-shell", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                               "1280x800", f"--wayland-display={socket}"], self.env, log)
        self.wait_for_socket(proc, socket)
        self.env["WAYLAND_DISPLAY"] = socket

    def leave_overview(self):
        """Closes the overview (Escape) until a client can take the focus,
        which wl-copy needs to set the clipboard."""
        for _ in range(10):
            self.key(1)
            try:
                if self.put_clipboard("přehled zavřen"):
                    return True
            except subprocess.CalledProcessError:
                pass
        return False


class KWin(Compositor):
    """KWin with its virtual backend. Its executable carries a file capability
    that a container does not grant: a copy without it runs. With `xwayland`,
    KWin runs an XWayland whose DISPLAY the clients get too, as in a Plasma
    session."""

    name = "KWin"

    def __init__(self, xwayland=False):
        kwin = need("kwin_wayland")
        need("wl-copy")
        need("wl-paste")
        super().__init__(os.getuid(), os.getgid())
        self.env["DBUS_SESSION_BUS_ADDRESS"] = SessionBus(self).address
        copy = os.path.join(self.runtime, "kwin_wayland")
        shutil.copyfile(kwin, copy)
        os.chmod(copy, 0o755)
        socket = f"kalupa-kwin-{os.getpid()}"
        self.log_path = os.path.join(self.runtime, "kwin.log")
        args = [copy, "--virtual", "--no-lockscreen", "--socket", socket, "--width", "1280", "--height", "800"]
        report = os.path.join(self.runtime, "client-environment")
        if xwayland:
            need("Xwayland")
            # KWin picks XWayland's display; a client of its own reports it.
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "report_environment.sh")
            args += ["--xwayland", "--", f"{script} {report}"]
        with open(self.log_path, "wb") as log:
            proc = self.start(args, dict(self.env, QT_QPA_PLATFORM="offscreen"), log)
        self.wait_for_socket(proc, socket)
        self.env["WAYLAND_DISPLAY"] = socket
        if xwayland:
            if not wait_until(lambda: os.path.exists(report) or proc.poll() is not None, limit=30) \
                    or not os.path.exists(report):
                self.close()
                raise RuntimeError("KWin's XWayland did not start")
            with open(report) as f:
                for line in f:
                    name, _, value = line.rstrip("\n").partition("=")
                    if name in ("DISPLAY", "XAUTHORITY") and value:
                        self.env[name] = value
