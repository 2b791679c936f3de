#!/usr/bin/env python3
"""The pair of settings files survives a kill during the close's save: the
window (offscreen) gets SIGTERM, which closes it and saves both files, and
SIGKILL a few milliseconds later. Each run must leave the old pair or the new
pair (told by the files' inode numbers: a save renames a new file into
place), never one of each.

usage: settings_pair_kill_test.py KALUPA
"""

import os
import random
import signal
import subprocess
import sys
import tempfile
import time

RUNS = 40
SETTLE = 0.4  # seconds for the window to start and load the pair


def inode(path):
    return os.stat(path).st_ino


def main():
    kalupa = sys.argv[1]
    rng = random.Random(20270103)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    outcomes = {"old": 0, "new": 0, "mixed": 0}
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
        for run in range(RUNS):
            folder = os.path.join(root, "run%d" % run)
            os.mkdir(folder)
            p = os.path.join(folder, "p.dat")
            ini = os.path.join(folder, "kalupa_nastaveni.ini")
            for path, content in ((p, params), (ini, own)):
                with open(path, "wb") as f:
                    f.write(content)
            before = (inode(p), inode(ini))
            proc = subprocess.Popen([kalupa, "-d", p], env=env, stderr=subprocess.DEVNULL)
            time.sleep(SETTLE)
            proc.send_signal(signal.SIGTERM)
            time.sleep(rng.uniform(0, 0.012))
            proc.send_signal(signal.SIGKILL)
            proc.wait(timeout=30)
            replaced = (inode(p) != before[0], inode(ini) != before[1])
            kind = "new" if all(replaced) else "old" if not any(replaced) else "mixed"
            outcomes[kind] += 1
            if kind == "mixed":
                print("run %d: only the %s was replaced" %
                      (run, "parameter file" if replaced[0] else "own settings file"))
    print("old pairs %(old)d, new pairs %(new)d, mixed %(mixed)d" % outcomes)
    return 1 if outcomes["mixed"] else 0


if __name__ == "__main__":
    sys.exit(main())
