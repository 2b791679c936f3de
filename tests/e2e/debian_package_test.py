#!/usr/bin/env python3
"""The Debian package: `cpack -G DEB` makes kalupa_<version>_<arch>.deb, its
contents and dependencies are as expected, lintian reports no error and only
the warnings listed below, and installed into a throw-away root with dpkg it
gives working `kalupa --version` and `kalupa-convert --version`; removing it
leaves nothing of it there.

usage: debian_package_test.py CPACK BUILD_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

from xsession import Checks, need

VERSION = os.environ["KALUPA_VERSION"]
EXPECTED = [
    "./usr/bin/kalupa",
    "./usr/bin/kalupa-convert",
    "./usr/libexec/kalupa/kalupa_preview_engine.so",
    "./usr/share/applications/com.example.kalupa.desktop",
    "./usr/share/metainfo/com.example.kalupa.metainfo.xml",
    "./usr/share/icons/hicolor/scalable/apps/kalupa.svg",
    "./usr/share/icons/hicolor/48x48/apps/kalupa.png",
    "./usr/share/icons/hicolor/256x256/apps/kalupa.png",
    "./usr/share/kalupa/verze.txt",
    "./usr/share/kalupa/napoveda.txt",
    "./usr/share/man/man1/kalupa.1.gz",
    "./usr/share/man/man1/kalupa-convert.1.gz",
    "./usr/share/bash-completion/completions/kalupa-convert",
    "./usr/share/zsh/vendor-completions/_kalupa-convert",
    "./usr/share/fish/vendor_completions.d/kalupa-convert.fish",
    "./usr/share/doc/kalupa/copyright",
    "./usr/share/doc/kalupa/changelog.gz",
]
# Warnings lintian may give, each for a reason outside the code: none today.
ACCEPTED_WARNINGS = set()


def main():
    cpack, build = sys.argv[1:3]
    for program in ("dpkg-deb", "dpkg", "lintian", "dpkg-shlibdeps"):
        need(program)
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-package-")
    try:
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                              check=True).stdout.strip()
        made = subprocess.run([cpack, "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                               "-B", work], capture_output=True, text=True, timeout=600)
        deb = os.path.join(work, f"kalupa_{VERSION}_{arch}.deb")
        checks.check(made.returncode == 0 and os.path.isfile(deb), f"cpack -G DEB makes kalupa_{VERSION}_{arch}.deb")
        if not os.path.isfile(deb):
            print(made.stdout, made.stderr)
            return checks.finish()

        listing = subprocess.run(["dpkg-deb", "--contents", deb], capture_output=True, text=True, check=True).stdout
        paths = {line.split()[5] for line in listing.splitlines() if len(line.split()) >= 6}
        for path in EXPECTED:
            checks.check(path in paths, f"the package holds {path}")
        checks.check(all(p.startswith("./usr/") or p == "./" for p in paths), "everything lies under /usr")
        depends = subprocess.run(["dpkg-deb", "--field", deb, "Depends"], capture_output=True, text=True,
                                 check=True).stdout
        for name in ("libc6", "libqt6core6", "libqt6widgets6", "libstdc++6", "qt6-qpa-plugins"):
            checks.check(name in depends, f"Depends names {name}")

        report = subprocess.run(["lintian", "--display-info", "--no-tag-display-limit", deb], capture_output=True, text=True,
                                timeout=600)
        tags = [line for line in report.stdout.splitlines() if line[:2] in ("E:", "W:")]
        print(report.stdout)
        errors = [line for line in tags if line.startswith("E:")]
        warnings = {line.split()[2] for line in tags if line.startswith("W:")}
        checks.equal(errors, [], "lintian: no error")
        checks.equal(warnings - ACCEPTED_WARNINGS, set(), "lintian: no warning but the explained ones")

        # A throw-away root with its own dpkg database.
        root = os.path.join(work, "root")
        for folder in ("var/lib/dpkg/info", "var/lib/dpkg/updates"):
            os.makedirs(os.path.join(root, folder))
        open(os.path.join(root, "var/lib/dpkg/status"), "w").close()
        dpkg = ["dpkg", f"--root={root}", "--log=/dev/null", "--force-not-root", "--force-depends"]
        done = subprocess.run([*dpkg, "--install", deb], capture_output=True, text=True, timeout=120)
        checks.equal(done.returncode, 0, "dpkg --root installs the package")
        if done.returncode != 0:
            print(done.stdout, done.stderr)
        # A platform that does not exist: --version must not start the GUI.
        env = dict(os.environ, QT_QPA_PLATFORM="no-such-platform", HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"))
        for program in ("kalupa", "kalupa-convert"):
            run = subprocess.run([os.path.join(root, "usr/bin", program), "--version"], env=env,
                                 capture_output=True, text=True, timeout=30)
            # The converter names itself first, as GNU programs do, and its licence.
            first = run.stdout.split("\n")[0] + "\n"
            want = f"kalupa-convert {VERSION}\n" if program == "kalupa-convert" else f"{VERSION}\n"
            checks.equal((run.returncode, first), (0, want), f"installed {program} --version")
        done = subprocess.run([*dpkg, "--remove", "kalupa"], capture_output=True, text=True, timeout=120)
        checks.equal(done.returncode, 0, "dpkg --root removes the package")
        left = [p for p in EXPECTED if os.path.lexists(os.path.join(root, p))]
        checks.equal(left, [], "nothing of the package is left after the removal")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
