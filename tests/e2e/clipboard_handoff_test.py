#!/usr/bin/env python3
"""The clipboard outlives the program that set it: clipboard_probe puts a text
on the clipboard and ends; a background copy of it keeps serving the text until
another program takes the clipboard over, and then ends too.

usage: clipboard_handoff_test.py PROBE
"""

import fcntl
import os
import shutil
import subprocess
import sys
import tempfile

from xsession import Checks, Display, processes_of, wait_until, stop

TEXTS = [
    "<table>\r\n<tr>\r\n<td>Příliš žluťoučký kůň</td>\r\n</tr>\r\n</table>\r\n",
    "jediný řádek bez konce",
    "\t\ttabulátory\t\r\n",
]


def main():
    probe = sys.argv[1]
    checks = Checks()
    with Display() as display, tempfile.TemporaryDirectory() as tmp:
        display.env["TMPDIR"] = tmp
        for text in TEXTS:
            # A hang guard only: the probe is expected back at once.
            run = subprocess.run([probe, text], env=display.env, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=20)
            checks.equal(run.returncode, 0, "the program ends with exit code 0")
            checks.equal(display.get_clipboard(), text, "the text is on the clipboard when the program has ended")
            servers = processes_of(probe, display.name)
            checks.equal(len(servers), 1, "one background server holds the clipboard")
            checks.equal(display.get_clipboard(), text, "a second paste gives the same text")
            checks.equal([n for n in os.listdir(tmp) if n.startswith("kalupa")], [],
                         "the server has removed the file that brought it the text")
            for pid in servers:
                with open(f"/proc/{pid}/maps") as f:
                    maps = f.read()
                checks.check("/memfd:kalupa-clipboard" in maps,
                             "the server answers from the memory file the program wrote the text into")
                streams = [os.path.realpath(f"/proc/{pid}/fd/{fd}") for fd in (0, 1, 2)]
                checks.equal(streams, ["/dev/null"] * 3, "the server's standard streams are on /dev/null")
                with open(f"/proc/{pid}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                checks.check(int(fields[3]) != os.getsid(0), "the server runs in a session of its own")

        # An upgrade removed the executable while the program ran: the server
        # still starts, from the program as it was at start.
        copy = os.path.join(tmp, "probe-copy")
        shutil.copy2(probe, copy)
        text = "po aktualizaci"
        run = subprocess.run([copy, text, "--remove-self"], env=display.env, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=20)
        checks.equal(run.returncode, 0, "removed executable: the program ends with exit code 0")
        checks.check(not os.path.exists(copy), "removed executable: it is gone")
        checks.equal(display.get_clipboard(), text, "removed executable: the text stays on the clipboard")
        checks.equal(run.stderr.decode(errors="replace").count("could not be kept"), 0,
                     "removed executable: nothing to report")
        checks.equal([n for n in os.listdir(tmp) if n.startswith("kalupa")], [],
                     "removed executable: no file is left behind")

        display.put_clipboard("jiný program")
        checks.equal(display.get_clipboard(), "jiný program", "another program takes the clipboard over")
        checks.check(wait_until(lambda: not processes_of(probe, display.name)),
                     "the background server ends once it lost the clipboard")

        # The server takes only a memory file of the kind the program makes:
        # a file named by the variable is neither served nor removed.
        for name, mode in (("notes.txt", 0o600), ("kalupa-clipboard-open", 0o644)):
            victim = os.path.join(tmp, name)
            with open(victim, "w") as f:
                f.write("keep me")
            os.chmod(victim, mode)
            run = subprocess.run([probe], env=dict(display.env, KALUPA_CLIPBOARD_SERVER=victim),
                                 stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
            checks.check(run.returncode != 0, f"a server asked to take {name} ({mode:o}) refuses")
            checks.check(os.path.exists(victim), f"{name} is left in place")
            checks.equal(display.get_clipboard(), "jiný program", "the clipboard is left alone")
            # Named by an open descriptor, a file that could shrink under
            # the server's mapping is refused too.
            with open(victim, "rb") as f:
                fd = f.fileno()
                run = subprocess.run([probe], env=dict(display.env, KALUPA_CLIPBOARD_SERVER=f"fd:{fd}:7"),
                                     pass_fds=(fd,), stdin=subprocess.DEVNULL, capture_output=True,
                                     timeout=20)
            checks.check(run.returncode != 0, f"a server handed {name} as a descriptor refuses")
            with open(victim) as f:
                checks.equal(f.read(), "keep me", f"{name} is left as it was")
            checks.equal(display.get_clipboard(), "jiný program", "the clipboard is left alone")

        # The variable gives the text's size and the HTML's after it: both
        # are served from the one file, and sizes past its end are refused.
        memory = os.memfd_create("kalupa-test", os.MFD_ALLOW_SEALING)
        os.write(memory, b"tabulka<table><tr><td>1</td></tr></table>")
        fcntl.fcntl(memory, fcntl.F_ADD_SEALS, fcntl.F_SEAL_SHRINK)
        size = os.fstat(memory).st_size
        run = subprocess.run([probe], env=dict(display.env, KALUPA_CLIPBOARD_SERVER=f"fd:{memory}:7:{size - 6}"),
                             pass_fds=(memory,), stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
        checks.check(run.returncode != 0, "a server handed sizes past the file's end refuses")
        checks.equal(display.get_clipboard(), "jiný program", "the clipboard is left alone")
        server = subprocess.Popen([probe], env=dict(display.env, KALUPA_CLIPBOARD_SERVER=f"fd:{memory}:7:{size - 7}"),
                                  pass_fds=(memory,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(memory)
        try:
            checks.check(wait_until(lambda: display.get_clipboard() == "tabulka", limit=20),
                         "the server serves the text of the file's first bytes")
            html = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "text/html"], env=display.env,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=10).stdout
            checks.equal(html, b"<table><tr><td>1</td></tr></table>", "and the HTML of the bytes after it")
            display.put_clipboard("jiný program")
            checks.check(wait_until(lambda: server.poll() is not None, limit=20),
                         "the server of text and HTML ends once it lost the clipboard")
        finally:
            stop(server)

        # Nothing owned at the end: no server is started.
        run = subprocess.run([probe], env=dict(display.env, QT_QPA_PLATFORM="offscreen"),
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
        checks.equal(run.returncode, 0, "offscreen run ends with exit code 0")
        checks.equal(processes_of(probe, display.name), [], "offscreen: no background server")
        checks.equal(display.get_clipboard(), "jiný program", "offscreen: the clipboard is left alone")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
