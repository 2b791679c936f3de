"""Runs the live preview's Qt test in the real window on an Xvfb display of
its own, with Qt WebEngine rendering in software."""

import os
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402


def main():
    test = sys.argv[1]
    with xsession.Display() as display:
        env = dict(display.env)
        env["QT_QPA_PLATFORM"] = "xcb"
        # No GPU in CI: Chromium's software rendering. Its sandbox cannot run
        # as root, which CI is.
        env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu --disable-gpu-compositing"
        env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        return subprocess.call([test] + sys.argv[2:], env=env, stdin=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(main())
