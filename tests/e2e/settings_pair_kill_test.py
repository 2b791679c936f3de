#!/usr/bin/env python3
"""The pair of settings files survives a kill during the close's save: the
window (offscreen) gets SIGTERM, which closes it and saves both files, and
SIGKILL the moment the second file's scratch file appears beside it (seen
through inotify). Both files are written and flushed before either is
renamed into place, so that kill leaves the old pair (or, when it comes
late, the new one), never the new parameter file beside the old own
settings file; a close left alone leaves the new pair. The files are told by their inode numbers: a save renames a
new file into place.

usage: settings_pair_kill_test.py KALUPA
"""

import ctypes
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

RUNS = 10
SETTLE = 0.4  # seconds for the window to start and load the pair
IN_CREATE = 0x100
IN_CLOEXEC = 0o2000000

libc = ctypes.CDLL(None, use_errno=True)


def inode(path):
    return os.stat(path).st_ino


def wait_for_scratch(watch, prefix):
    """Reads inotify events until a file whose name starts with `prefix` is made."""
    while True:
        data = os.read(watch, 65536)
        at = 0
        while at < len(data):
            _, _, _, length = struct.unpack_from("iIII", data, at)
            name = data[at + 16:at + 16 + length].rstrip(b"\0").decode("utf-8", "replace")
            at += 16 + length
            if name.startswith(prefix):
                return


def run(kalupa, env, folder, params, own, kill):
    p = os.path.join(folder, "p.dat")
    ini = os.path.join(folder, "kalupa_nastaveni.ini")
    for path, content in ((p, params), (ini, own)):
        with open(path, "wb") as f:
            f.write(content)
    before = (inode(p), inode(ini))
    watch = libc.inotify_init1(IN_CLOEXEC)
    if watch < 0 or libc.inotify_add_watch(watch, folder.encode(), IN_CREATE) < 0:
        raise OSError(ctypes.get_errno(), "inotify")
    try:
        proc = subprocess.Popen([kalupa, "-d", p], env=env, stderr=subprocess.DEVNULL)
        time.sleep(SETTLE)
        proc.send_signal(signal.SIGTERM)
        if kill:
            wait_for_scratch(watch, "kalupa_nastaveni.ini.kalupa-")
            proc.send_signal(signal.SIGKILL)
        proc.wait(timeout=30)
    finally:
        os.close(watch)
    replaced = (inode(p) != before[0], inode(ini) != before[1])
    return "new" if all(replaced) else "old" if not any(replaced) else "mixed"


def main():
    kalupa = sys.argv[1]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        # A pair as the program writes it, made once by a plain close.
        seed = os.path.join(root, "seed")
        os.mkdir(seed)
        with open(os.path.join(seed, "kalupa_nastaveni.ini"), "w") as f:
            f.write("kept.by.the.test=1\n")
        proc = subprocess.Popen([kalupa, "-d", os.path.join(seed, "p.dat")], env=env,
                                stderr=subprocess.DEVNULL)
        time.sleep(SETTLE)
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=30)
        with open(os.path.join(seed, "p.dat"), "rb") as f:
            params = f.read()
        with open(os.path.join(seed, "kalupa_nastaveni.ini"), "rb") as f:
            own = f.read()
        for n in range(RUNS + 1):
            kill = n < RUNS
            folder = os.path.join(root, "run%d" % n)
            os.mkdir(folder)
            got = run(kalupa, env, folder, params, own, kill)
            # A kill that came only after both renames (a busy machine) finds
            # the new pair: as whole as the old one.
            ok = got != "mixed" if kill else got == "new"
            failures += 0 if ok else 1
            print("%s run %d (%s): %s pair" % ("PASS" if ok else "FAIL", n,
                                               "killed" if kill else "closed", got))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
