"""What the drivers that start LibreOffice share: a Python that speaks to it
(uno) and a free port for its listener."""

import os
import socket
import subprocess
import sys


def uno_python():
    """A Python that can import LibreOffice's uno module, or None."""
    for python in (sys.executable, "/usr/bin/python3"):
        if python and os.path.exists(python) and subprocess.run(
                [python, "-c", "import uno"], capture_output=True, timeout=60).returncode == 0:
            return python
    return None


def free_port():
    """A TCP port on the loopback that nothing listens on now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]
