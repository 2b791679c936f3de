#!/usr/bin/env python3
"""The settings lock as the window meets it at close (offscreen, closed by
SIGTERM): a FIFO, a folder or a dangling link in the lock's place, and a lock
another process holds (past the 5 s patience), are each named in one line
on standard error, and the files are saved without the lock. How long each
close took is printed (the wait is bounded by the patience, which the unit
tests hold), not judged.

usage: settings_lock_test.py KALUPA
"""

import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import time

SETTLE = 0.4  # seconds for the window to start


def close_window(kalupa, params, env):
    proc = subprocess.Popen([kalupa, "-d", params], env=env, stderr=subprocess.PIPE)
    time.sleep(SETTLE)
    started = time.monotonic()
    proc.send_signal(signal.SIGTERM)
    _, err = proc.communicate(timeout=60)
    return proc.returncode, err.decode("utf-8", "replace"), time.monotonic() - started


def main():
    kalupa = sys.argv[1]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    failures = 0
    cases = [
        ("a FIFO", lambda p: os.mkfifo(p), "není to obyčejný soubor"),
        ("a folder", lambda p: os.mkdir(p), "nelze otevřít: je to adresář"),
        ("a dangling link", lambda p: os.symlink(p + "-gone", p), "je to symbolický odkaz"),
        ("held by another process", None, "drží ho jiný proces déle než 5 s"),
    ]
    with tempfile.TemporaryDirectory() as root:
        for n, (name, make, why) in enumerate(cases):
            folder = os.path.join(root, "case%d" % n)
            os.mkdir(folder)
            lock = os.path.join(folder, ".kalupa.lock")
            params = os.path.join(folder, "p.dat")
            holder = None
            if make is not None:
                make(lock)
            else:
                holder = open(lock, "w")
                fcntl.flock(holder, fcntl.LOCK_EX)
            status, err, took = close_window(kalupa, params, env)
            if holder is not None:
                holder.close()
            expected = "kalupa: zámek nastavení %s %s, nastavení se ukládá bez něj\n" % (lock, why)
            lines = [line + "\n" for line in err.splitlines() if line.startswith("kalupa: ")]
            ok = status == 0 and lines == [expected] and os.path.isfile(params)
            print("%s %s: exit %s, %.1f s, %r" % ("PASS" if ok else "FAIL", name, status, took,
                                                  lines))
            failures += 0 if ok else 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
