#!/usr/bin/env python3
"""`kalupa -a` on a real X display: the clipboard's table comes back on the
clipboard as the markup that kalupa-convert makes of it under the same
parameter file, stays pasteable after the program has ended, and the parameter
file is saved at the end (and left alone with -n).

A clipboard that offers HTML beside the text, as spreadsheets and browsers
do, gives the markup of the HTML's table (that of kalupa-convert --input html),
and with "Vkládat tabulku z HTML" off the markup of the text.

usage: batch_mode_test.py KALUPA E2E_TOOL KALUPA_CONVERT CLIPBOARD_PROBE FIXTURES
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import uuid

from xsession import Checks, Display, processes_of, serve_both, stop, VERSION_LINE, wait_until

TABLE = "Zboží\tCena\tPoznámka\r\nŽluťoučký kůň\t1 200\tpěl ďábelské ódy\r\nČaj\t35\t\r\n"
MERGED = "Souhrn~\t\t\r\na\tb\t~\r\nc\t\td\r\n"
WIDE = "Směr\tZnak\r\n→ šipka\tЖ\r\n"
WIDE_NAME = "Ж\U0001F600"


def convert(tool, params, table):
    """The expected markup: the converter's output, Windows-1250 decoded."""
    run = subprocess.run([tool, "--params", params], input=table.encode("cp1250"),
                         capture_output=True, timeout=60, check=True)
    return run.stdout.decode("cp1250")


def convert_utf8(tool, params, table):
    """The converter's markup of a UTF-8 table, characters beyond Windows-1250
    as references."""
    run = subprocess.run([tool, "--params", params, "--from", "utf-8"], input=table.encode("utf-8"),
                         capture_output=True, timeout=60, check=True)
    return run.stdout.decode("cp1250")


def convert_html(tool, params, html_path):
    """The markup of the page's table by kalupa-convert --input html."""
    run = subprocess.run([tool, "--params", params, "--input", "html", "--from", "utf-8", html_path],
                         capture_output=True, timeout=60, check=True)
    return run.stdout.decode("cp1250")


def targets(display):
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"], env=display.env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    return result.stdout.decode("ascii", "replace").split()


def check_html_clipboard(checks, kalupa, tool, converter, probe, fixtures, work):
    """Each program's clipboard HTML beside its text: the table's markup; with
    the option off, the text's."""
    plain = os.path.join(work, "plain")
    os.mkdir(plain)
    defaults = os.path.join(work, "html-defaults.dat")
    off = os.path.join(plain, "off.dat")
    subprocess.run([tool, "params", defaults], check=True)
    subprocess.run([tool, "params", off], check=True)
    with open(os.path.join(plain, "kalupa_nastaveni.ini"), "wb") as f:
        f.write(b"htmlPaste=0\n")
    programs = [("LibreOffice Calc", "libreoffice_calc.html", "libreoffice_calc.txt"),
                ("Chromium", "chromium.html", "chromium.txt"),
                ("Excel", "excel.html", "libreoffice_calc.txt"),
                ("Google Sheets", "google_sheets.html", "libreoffice_calc.txt"),
                ("Firefox", "firefox.html", "chromium.txt")]
    with Display() as display:
        display.env["TMPDIR"] = work
        display.env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        for name, html, text in programs:
            html_path = os.path.join(fixtures, html)
            text_path = os.path.join(fixtures, text)
            with open(text_path, "rb") as f:
                text_value = f.read().decode("utf-8")
            table_markup = convert_html(converter, defaults, html_path)
            text_markup = convert_utf8(converter, off, text_value)
            checks.check(table_markup != text_markup, f"{name}: the table's markup is not the text's")
            for params, want in ((defaults, table_markup), (off, text_markup)):
                case = f"{name}, HTML {'off' if params == off else 'on'}"
                proc = serve_both(probe, display, text_path, html_path)
                checks.check(proc is not None, f"{case}: the clipboard offers text and HTML")
                if proc is None:
                    continue
                checks.check("text/html" in targets(display), f"{case}: text/html is among the targets")
                run = run_batch(kalupa, display, ["-a", "-n", "-d", params])
                checks.equal(run.returncode, 0, f"{case}: exit code 0")
                checks.equal(display.get_clipboard(), want, f"{case}: the clipboard holds the markup")
                checks.check(wait_until(lambda: proc.poll() is not None),
                             f"{case}: the offering program lost the clipboard to Kalupa")
                stop(proc)
        checks.check("colspan=\"3\"" in convert_html(converter, defaults, os.path.join(fixtures, programs[0][1])),
                     "the table's markup merges the title")
        display.put_clipboard("konec")
        checks.check(wait_until(lambda: not processes_of(kalupa, display.name)),
                     "no Kalupa process is left at the end")


def run_batch(kalupa, display, args):
    # The timeout guards against a window left open; the batch mode closes by itself.
    run = subprocess.run([kalupa, *args], env=display.env, stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=30)
    if run.returncode != 0:  # what the program said, for the failed check
        print(f"kalupa {' '.join(args)} ended with {run.returncode}:\n"
              + run.stderr.decode("utf-8", "replace"))
    return run


def file_identity(path):
    st = os.stat(path)
    return (st.st_ino, st.st_mtime_ns, st.st_size)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    kalupa, tool, converter, probe, fixtures = sys.argv[1:6]
    checks = Checks()
    program_dir = os.path.dirname(os.path.realpath(kalupa))
    sub = f"e2e-batch-{uuid.uuid4().hex[:12]}"
    sub_dir = os.path.join(program_dir, sub)
    os.mkdir(sub_dir)
    work = tempfile.mkdtemp(prefix="kalupa-batch-")
    try:
        defaults = os.path.join(work, "defaults.dat")
        merge = os.path.join(sub_dir, "merge.dat")
        subprocess.run([tool, "params", defaults], check=True)
        subprocess.run([tool, "params", merge, "chbSlucovatBunky=1"], check=True)

        with Display() as display:
            display.env["TMPDIR"] = work
            display.env["XDG_CONFIG_HOME"] = os.path.join(work, "config")

            # 1. No parameter file yet: the defaults convert, the file is saved.
            fresh = os.path.join(sub_dir, "fresh.dat")
            display.put_clipboard(TABLE)
            run = run_batch(kalupa, display, ["-a", "-d", fresh])
            checks.equal(run.returncode, 0, "-a: exit code 0")
            want = convert(converter, defaults, TABLE)
            checks.check(want.startswith("<center>") and "Žluťoučký kůň" in want, "the expected markup is a table")
            checks.equal(display.get_clipboard(), want, "-a: the clipboard holds the markup of the table")
            checks.equal(display.get_clipboard(), want, "-a: the markup is still there at a second paste")
            checks.check(os.path.isfile(fresh), "-a: the parameter file is saved at the end")
            if os.path.isfile(fresh):
                checks.check(read_bytes(fresh).startswith(VERSION_LINE), "-a: the saved file has the version line")

            # 2. -n: merging on from the file; the file stays exactly as it was.
            before = read_bytes(merge)
            identity = file_identity(merge)
            display.put_clipboard(MERGED)
            run = run_batch(kalupa, display, ["-a", "-n", "-d", merge])
            checks.equal(run.returncode, 0, "-a -n: exit code 0")
            want = convert(converter, merge, MERGED)
            checks.check('colspan="3"' in want and 'colspan="2"' in want, "the expected markup merges cells")
            checks.equal(display.get_clipboard(), want, "-a -n: the clipboard holds the merged markup")
            checks.equal(read_bytes(merge), before, "-a -n: the parameter file's bytes are unchanged")
            checks.equal(file_identity(merge), identity, "-a -n: the parameter file was not rewritten")

            # 3. Without -n the same file is written anew and still loads.
            display.put_clipboard(MERGED)
            run = run_batch(kalupa, display, ["-a", "-d", merge])
            checks.equal(run.returncode, 0, "-a again: exit code 0")
            checks.equal(display.get_clipboard(), want, "-a again: the same markup")
            checks.check(file_identity(merge) != identity, "-a again: the parameter file was saved")
            checks.equal(convert(converter, merge, MERGED), want, "the saved file gives the same markup")

            checks.check(not os.path.exists(os.path.join(work, "config")),
                         "-d with an absolute name makes no settings folder")

            # 4. Characters beyond Windows-1250 come back as references, with
            # the parameter file in a folder and a file named beyond it.
            wide_dir = os.path.join(sub_dir, WIDE_NAME)
            os.mkdir(wide_dir)
            wide_params = os.path.join(wide_dir, f"parametry-{WIDE_NAME}.dat")
            shutil.copy(defaults, wide_params)
            display.put_clipboard(WIDE)
            run = run_batch(kalupa, display, ["-a", "-d", wide_params])
            checks.equal(run.returncode, 0, "-a beyond Windows-1250: exit code 0")
            want = subprocess.run([converter, "--params", wide_params, "--from", "utf-8"],
                                  input=WIDE.encode("utf-8"), capture_output=True, timeout=60,
                                  check=True).stdout.decode("cp1250")
            checks.check("<td class=rs>&#8594; šipka</td>" in want and "<td class=rs>&#1046;</td>" in want,
                         "the converter writes references for the characters")
            checks.equal(display.get_clipboard(), want, "-a: the clipboard holds the references")
            checks.check(read_bytes(wide_params).startswith(VERSION_LINE),
                         "-a: the parameter file named beyond Windows-1250 is saved")

            # The program that holds the markup ends when another takes the clipboard.
            display.put_clipboard("jiný obsah")
            checks.check(wait_until(lambda: not processes_of(kalupa, display.name)),
                         "no Kalupa process is left once another program owns the clipboard")

        # 6. SIGTERM while the start-up's error box is open: the batch mode
        # ends at once, by the signal, the clipboard and the damaged file as
        # they were.
        bad = os.path.join(work, "bad.dat")
        with open(defaults, "rb") as f:
            lines = f.read().split(b"\r\n")
        lines[7] = b"x"  # the header rows: no whole number
        with open(bad, "wb") as f:
            f.write(b"\r\n".join(lines))
        bad_before = read_bytes(bad)
        with Display() as display:
            display.env["TMPDIR"] = work
            display.put_clipboard("a\tb\r\n")
            box = subprocess.Popen([kalupa, "-a", "-d", bad], env=display.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                shown = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(box.pid)],
                                       env=display.env, capture_output=True, timeout=30).returncode == 0
                checks.check(shown, "-a with a damaged parameter file shows its error box")
                box.terminate()
                ended = box.wait(timeout=20)
            except subprocess.TimeoutExpired:
                box.kill()
                box.wait()
                ended = None
            checks.equal(ended, -signal.SIGTERM, "SIGTERM during the box ends the batch mode by the signal")
            checks.equal(display.get_clipboard(), "a\tb\r\n", "the clipboard is as it was")
            checks.equal(read_bytes(bad), bad_before, "the damaged parameter file is as it was")
            checks.check(not os.path.exists(bad + ".bak"), "no .bak is made: nothing was saved")

        # 5. A clipboard without text: the pipeline still runs on an empty input.
        with Display() as display:
            display.env["TMPDIR"] = work
            display.env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
            run = run_batch(kalupa, display, ["-a", "-n", "-d", merge])
            checks.equal(run.returncode, 0, "-a with an empty clipboard: exit code 0")
            checks.equal(display.get_clipboard(), convert(converter, merge, ""),
                         "-a with an empty clipboard: the markup of a table without data rows")

        # 6. The clipboard's HTML beside its text.
        check_html_clipboard(checks, kalupa, tool, converter, probe, fixtures, work)
    finally:
        shutil.rmtree(sub_dir, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
