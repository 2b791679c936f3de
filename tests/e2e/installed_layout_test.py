#!/usr/bin/env python3
"""Kalupa as installed: `cmake --install` into a staging root (DESTDIR), then
the installed programs run from an unrelated folder with HOME and
XDG_CONFIG_HOME in a scratch folder. The window saves its settings in the XDG
folder (made 0700), writes nothing beside itself, and kalupa-convert converts
with what the window saved; both help items hand the installed files to the
desktop's opener. A portable copy, with its data_kalupa.dat beside the
executable, reads and writes that file and leaves the XDG folder alone.

usage: installed_layout_test.py CMAKE BUILD_DIR E2E_TOOL
"""

import gzip
import os
import shutil
import stat
import subprocess
import sys
import tempfile

from xsession import Checks, Display, need, wait_until

VERSION = os.environ["KALUPA_VERSION"]
APP_ID = os.environ["KALUPA_APP_ID"]
INSTALLED = [
    "bin/kalupa",
    "bin/kalupa-convert",
    "share/kalupa/verze.txt",
    "share/kalupa/napoveda.txt",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    "share/icons/hicolor/scalable/apps/kalupa.svg",
    *[f"share/icons/hicolor/{n}x{n}/apps/kalupa.png" for n in os.environ["KALUPA_ICON_SIZES"].split()],
    "share/man/man1/kalupa.1.gz",
    "share/man/man1/kalupa-convert.1.gz",
    "share/bash-completion/completions/kalupa-convert",
    "share/zsh/vendor-completions/_kalupa-convert",
    "share/fish/vendor_completions.d/kalupa-convert.fish",
    "share/doc/kalupa/copyright",
    "share/doc/kalupa/changelog.gz",
]


def tree(root):
    """Every path under root with its kind, size and modification time."""
    found = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            found[os.path.relpath(path, root)] = (stat.S_IFMT(st.st_mode), st.st_size, st.st_mtime_ns)
    return found


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def lines_of(data):
    return data.split(b"\r\n")


def main():
    cmake, build, tool = sys.argv[1:4]
    for program in ("desktop-file-validate", "appstreamcli", "xdotool", "xprop"):
        need(program)
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-installed-")
    window = None
    try:
        stage = os.path.join(work, "stage")
        prefix = os.path.join(stage, "usr")
        install = subprocess.run([cmake, "--install", build, "--prefix", "/usr"],
                                 env=dict(os.environ, DESTDIR=stage), capture_output=True, text=True)
        checks.equal(install.returncode, 0, "cmake --install into a DESTDIR staging root")
        if install.returncode != 0:
            print(install.stdout, install.stderr)
            return checks.finish()
        for path in INSTALLED:
            checks.check(os.path.isfile(os.path.join(prefix, path)), f"installed: usr/{path}")
        for path in ("bin/kalupa", "bin/kalupa-convert"):
            checks.check(os.access(os.path.join(prefix, path), os.X_OK), f"executable: usr/{path}")
        desktop = subprocess.run(["desktop-file-validate", os.path.join(prefix, f"share/applications/{APP_ID}.desktop")],
                                 capture_output=True, text=True)
        checks.equal((desktop.returncode, desktop.stdout + desktop.stderr), (0, ""), "desktop-file-validate")
        metainfo = subprocess.run(["appstreamcli", "validate", "--no-net",
                                   os.path.join(prefix, f"share/metainfo/{APP_ID}.metainfo.xml")],
                                  capture_output=True, text=True)
        checks.equal(metainfo.returncode, 0, "appstreamcli validate --no-net")
        if metainfo.returncode != 0:
            print(metainfo.stdout, metainfo.stderr)
        checks.check(f'release version="{VERSION}"' in open(os.path.join(prefix, f"share/metainfo/{APP_ID}.metainfo.xml")).read(),
                     f"the metainfo names the release {VERSION}")
        for page in ("kalupa.1.gz", "kalupa-convert.1.gz"):
            with gzip.open(os.path.join(prefix, "share/man/man1", page), "rt", encoding="utf-8") as f:
                checks.check(f'"Kalupa {VERSION}"' in f.readline(), f"{page} carries the version {VERSION}")
        installed = tree(stage)

        kalupa = os.path.join(prefix, "bin/kalupa")
        converter = os.path.join(prefix, "bin/kalupa-convert")
        home = os.path.join(work, "home")
        config = os.path.join(work, "config")
        elsewhere = os.path.join(work, "elsewhere")
        runtime = os.path.join(work, "runtime")
        for folder in (home, elsewhere, os.path.join(work, "tmp")):
            os.mkdir(folder)
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime,
                   TMPDIR=os.path.join(work, "tmp"), QT_QPA_PLATFORM="offscreen")
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "KALUPA_CLIPBOARD_SERVER"):
            env.pop(name, None)

        def run(program, *args, environment=None, stdin=b""):
            return subprocess.run([program, *args], env=environment or env, cwd=elsewhere, input=stdin,
                                  capture_output=True, timeout=60)

        # --help and --version print and end, without a window (a platform
        # that does not exist would stop a QApplication) and without a file.
        no_window = dict(env, QT_QPA_PLATFORM="no-such-platform")
        for program, option, want in ((kalupa, "--version", f"{VERSION}\n"),
                                      (converter, "--version", f"kalupa-convert {VERSION}\n")):
            done = run(program, option, environment=no_window)
            # The converter's licence line follows its name and version.
            first = done.stdout.decode().split("\n")[0] + "\n"
            checks.equal((done.returncode, first), (0, want), f"{os.path.basename(program)} {option}")
        done = run(kalupa, "--help", environment=no_window)
        checks.check(done.returncode == 0 and done.stdout.startswith(b"Usage: kalupa "), "kalupa --help prints the usage")
        # The installed bash completion completes the converter's options.
        completion = os.path.join(prefix, "share/bash-completion/completions/kalupa-convert")
        done = subprocess.run(["bash", "-c", f"source '{completion}'; COMP_WORDS=(kalupa-convert --merge-c); "
                               "COMP_CWORD=1; _kalupa_convert; printf '%s\\n' \"${COMPREPLY[@]}\""],
                              capture_output=True, timeout=60, cwd=elsewhere)
        checks.equal(done.stdout, b"--merge-cells\n", "the installed bash completion completes --merge-c")
        # And zsh's, from the folder it is installed in, on Tab in an interactive zsh.
        driver = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zsh_complete.zsh")
        done = subprocess.run(["zsh", "-f", driver, os.path.join(prefix, "share/zsh/vendor-completions"),
                               "kalupa-convert --merge-c"],
                              capture_output=True, timeout=60, cwd=elsewhere)
        checks.equal((done.returncode, done.stdout), (0, b"--merge-cells\n"),
                     "the installed zsh completion completes --merge-c")
        checks.equal((tree(home), tree(elsewhere), os.path.exists(config)), ({}, {}, False),
                     "--help and --version touch no file")

        # The batch mode, offscreen: the settings go to the XDG folder.
        params = os.path.join(config, "kalupa", "data_kalupa.dat")
        done = run(kalupa, "-a")
        checks.equal(done.returncode, 0, "kalupa -a: exit code 0")
        checks.check(os.path.isfile(params), "the settings are saved in $XDG_CONFIG_HOME/kalupa/data_kalupa.dat")
        if not os.path.isfile(params):
            print(done.stderr.decode(errors="replace"))
            return checks.finish()
        checks.equal(stat.S_IMODE(os.stat(os.path.dirname(params)).st_mode), 0o700, "the settings folder is made 0700")
        defaults = os.path.join(work, "defaults.dat")
        subprocess.run([tool, "params", defaults], check=True)
        saved = lines_of(read_bytes(params))
        checks.equal(len(saved), 82, "81 lines, each ended by CR LF")
        checks.equal(saved[0], f"Verze {VERSION}".encode(), "the version line")
        # Line 6 is the row count, which the empty clipboard of the batch run set to 0.
        checks.equal(saved[5], b"0", "the row count of an empty clipboard")
        checks.equal(saved[6:], lines_of(read_bytes(defaults))[6:], "the default settings, byte for byte")
        checks.equal((tree(home), tree(elsewhere)), ({}, {}), "nothing in HOME or the current folder")

        # A setting changed in the saved file survives the window's next run,
        # and kalupa-convert converts with it.
        bordered = os.path.join(work, "bordered.dat")
        subprocess.run([tool, "params", bordered, "eTable=border=1"], check=True)
        changed = [i for i, (a, b) in enumerate(zip(lines_of(read_bytes(defaults)), lines_of(read_bytes(bordered)))) if a != b]
        checks.check(len(changed) == 1, "the table attribute is one line of the file")
        saved[changed[0]] = b"border=1"
        with open(params, "wb") as f:
            f.write(b"\r\n".join(saved))
        done = run(kalupa, "-a")
        checks.equal(done.returncode, 0, "kalupa -a again: exit code 0")
        checks.equal(lines_of(read_bytes(params))[changed[0]], b"border=1", "the window loaded and saved the setting")
        table = "Zboží\tCena\r\nČaj\t35\r\n".encode("cp1250")
        converted = run(converter, stdin=table)
        want = run(converter, "--params", params, stdin=table)
        checks.check(b"<table border=1>" in converted.stdout, "kalupa-convert uses the settings the window saved")
        checks.equal(converted.stdout, want.stdout, "the same markup as with --params naming that file")
        done = run(kalupa, "-a", "-d", "other.dat")
        checks.check(os.path.isfile(os.path.join(config, "kalupa", "other.dat")), "-d NAME: a relative name lies in the settings folder")
        absolute = os.path.join(work, "absolute.dat")
        run(kalupa, "-a", "-d", absolute)
        checks.check(os.path.isfile(absolute), "-d NAME: an absolute name is used as it stands")

        # A save that fails says why on standard error, once.
        blocked = os.path.join(work, "blocked")
        open(blocked, "w").close()
        done = run(kalupa, "-a", environment=dict(env, XDG_CONFIG_HOME=blocked))
        warning = done.stderr.decode(errors="replace").splitlines()
        warning = [line for line in warning if line.startswith("kalupa:")]
        checks.equal(done.returncode, 0, "a failed save: exit code 0")
        checks.check(len(warning) == 1 and f"{blocked}/kalupa/data_kalupa.dat" in warning[0] and "není to adresář" in warning[0],
                     "a failed save: one line naming the file and the reason")
        done = run(kalupa, "-a", "-d", "\x1b]0;owned\x07.dat", environment=dict(env, XDG_CONFIG_HOME=blocked))
        warning = done.stderr.decode(errors="replace")
        checks.check("\x1b" not in warning and "\x07" not in warning and "\\x1B]0;owned\\x07.dat" in warning,
                     "a failed save: terminal escapes in the file's name are shown, not sent")

        # Both help items open the installed files, from an unrelated folder.
        opened = os.path.join(work, "opened.txt")
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
        os.chmod(os.path.join(bin_dir, "xdg-open"), stat.S_IRWXU)
        with Display() as display:
            xenv = dict(display.env, HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime,
                        PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
            for name in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"):
                xenv.pop(name, None)
            window = subprocess.Popen([kalupa, "-n"], env=xenv, cwd=elsewhere, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(window.pid)],
                                   env=xenv, capture_output=True, text=True, timeout=30)
            ids = found.stdout.split()
            checks.check(bool(ids), "the installed window appears")
            urls = []
            if ids:
                props = subprocess.run(["xprop", "-id", ids[0], "_NET_WM_ICON", "WM_CLASS"], env=xenv,
                                       capture_output=True, text=True, timeout=30).stdout
                checks.check("Icon (48 x 48)" in props, "the window carries the application icon")
                checks.check('WM_CLASS(STRING) = "kalupa", "kalupa"' in props,
                             "its WM_CLASS is the desktop entry's StartupWMClass")
                subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], env=xenv, timeout=30)
                # The menu bar from the keyboard: Alt, the last menu (Nápověda),
                # then its first or second item.
                for downs, count in ((1, 1), (2, 2)):
                    keys = ["alt", "Left"] + ["Down"] * downs + ["Return"]
                    for key in keys:
                        subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=xenv, timeout=30)
                    wait_until(lambda: os.path.exists(opened) and len(open(opened).read().split()) >= count, limit=20)
                urls = open(opened).read().split() if os.path.exists(opened) else []
            checks.equal(urls, ["file://" + os.path.join(prefix, "share/kalupa", name) for name in ("verze.txt", "napoveda.txt")],
                         "Verzování and Nápověda hand the installed verze.txt and napoveda.txt to the opener")
            window.terminate()
            window.wait(timeout=10)
            window = None
        checks.equal(tree(stage), installed, "nothing was written into the staging root")

        # A portable copy: data_kalupa.dat beside the executable is read and
        # written there; the XDG folder stays untouched.
        portable = os.path.join(work, "portable")
        os.mkdir(portable)
        for program in (kalupa, converter):
            shutil.copy2(program, portable)
        portable_params = os.path.join(portable, "data_kalupa.dat")
        shutil.copy(params, portable_params)
        before = os.stat(portable_params)
        fresh_config = os.path.join(work, "config-portable")
        penv = dict(env, XDG_CONFIG_HOME=fresh_config)
        done = run(os.path.join(portable, "kalupa"), "-a", environment=penv)
        checks.equal(done.returncode, 0, "portable kalupa -a: exit code 0")
        after = os.stat(portable_params)
        checks.check((after.st_ino, after.st_mtime_ns) != (before.st_ino, before.st_mtime_ns),
                     "portable: the file beside the executable is written back")
        checks.equal(lines_of(read_bytes(portable_params))[changed[0]], b"border=1", "portable: its settings were read")
        converted = run(os.path.join(portable, "kalupa-convert"), environment=penv, stdin=table)
        checks.check(b"<table border=1>" in converted.stdout, "portable: kalupa-convert reads the file beside it")
        run(os.path.join(portable, "kalupa"), "-a", "-d", "second.dat", environment=penv)
        checks.check(os.path.isfile(os.path.join(portable, "second.dat")), "portable: -d NAME lies beside the executable")
        checks.check(not os.path.exists(fresh_config), "portable: nothing appears under the XDG folder")
    finally:
        if window is not None:
            window.kill()
            window.wait()
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
