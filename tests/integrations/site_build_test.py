#!/usr/bin/env python3
"""The pandoc filter and the Hugo shortcode of dist/integrations/ on a sample
site: each table in the page is byte for byte what kalupa-convert writes with
the same options, for pandoc's other outputs the cells arrive as pandoc's own
table, and a table that cannot be converted stops the build with the
converter's message.

    site_build_test.py KALUPA_CONVERT INTEGRATIONS_FOLDER
"""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

PRICES_CSV = "Zboží;Cena;Kusů\r\nJablko;12;3\r\nHruška;8;\r\n"
TABBED = "Název\tCena\nČaj | zelený\t45\n"


class Checks:
    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            self.failures.append(what)


def need(program):
    if shutil.which(program) is None:
        print(f"SKIP: {program} is not installed")
        sys.exit(SKIP)


def converted(converter, args, text=None, path=None):
    """kalupa-convert's markup, UTF-8, as the integrations ask for it."""
    command = [converter, *args, "--"] + ([path] if path else [])
    done = subprocess.run(command, input=(text or "").encode(), capture_output=True, check=True,
                          env=dict(os.environ, XDG_CONFIG_HOME=os.environ["XDG_CONFIG_HOME"]))
    return done.stdout.decode()


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def pandoc_filter(checks, converter, integrations, work):
    lua = os.path.join(integrations, "pandoc", "kalupa.lua")
    write(os.path.join(work, "prices.csv"), PRICES_CSV)
    write(os.path.join(work, "page.md"),
          "# Ceník\n\n"
          "```{.kalupa header-rows=1 align=LP tag-case=upper centre-table=false}\n"
          + TABBED +
          "```\n\n"
          "```{.kalupa include=prices.csv preset=html5 align=LPP}\n```\n")
    env = dict(os.environ, KALUPA_CONVERT=converter)

    def pandoc(*args, page="page.md"):
        return subprocess.run(["pandoc", "--preserve-tabs", "-L", lua, page, *args], cwd=work,
                              env=env, capture_output=True)

    html = pandoc("-t", "html")
    checks.check(html.returncode == 0, f"pandoc -t html runs the filter ({html.stderr.decode()})")
    page = html.stdout.decode()
    block = converted(converter, ["--align=LP", "--no-centre-table", "--header-rows=1",
                                  "--tag-case=upper", "--from=utf-8", "--to=utf-8"], TABBED)
    checks.check(block in page, "a kalupa block is the converter's markup of its text")
    included = converted(converter, ["--align=LPP", "--preset=html5", "--from=utf-8",
                                     "--to=utf-8", "--input=csv"],
                         path=os.path.join(work, "prices.csv"))
    checks.check(included in page, "include= converts the CSV file")

    native = pandoc("-t", "plain")
    text = native.stdout.decode()
    checks.check(native.returncode == 0 and "Čaj | zelený" in text and "Hruška" in text
                 and "<table" not in text.lower(),
                 "for plain text the cells arrive as pandoc's own table")

    no_tabs = subprocess.run(["pandoc", "-L", lua, "page.md", "-t", "html"], cwd=work, env=env,
                             capture_output=True)
    checks.check(no_tabs.returncode == 0 and "<TH>Cena</TH>" in page
                 and "<TH>Cena</TH>" not in no_tabs.stdout.decode(),
                 "without --preserve-tabs the block's tabs are gone (as the filter's header says)")

    write(os.path.join(work, "bad.md"), "```{.kalupa header-rows=x}\na\tb\n```\n")
    bad = pandoc("-t", "html", page="bad.md")
    message = bad.stderr.decode()
    checks.check(bad.returncode != 0 and "--header-rows takes a whole number" in message,
                 f"a wrong option stops pandoc with the converter's message ({message.strip()})")


def hugo_shortcode(checks, converter, integrations, work):
    site = os.path.join(work, "site")
    for folder in ("content", "layouts/shortcodes", "layouts/_default", "tables"):
        os.makedirs(os.path.join(site, folder))
    write(os.path.join(site, "hugo.toml"), 'baseURL = "http://example.org/"\ntitle = "Ceny"\n')
    write(os.path.join(site, "layouts/_default/single.html"), "<main>{{ .Content }}</main>\n")
    shutil.copy(os.path.join(integrations, "hugo", "kalupa.html"),
                os.path.join(site, "layouts/shortcodes/kalupa.html"))
    write(os.path.join(site, "tables/prices.csv"), PRICES_CSV)
    write(os.path.join(site, "tables/tea.txt"), TABBED)
    write(os.path.join(site, "content/ceny.md"),
          "---\ntitle: Ceny\n---\n\n"
          '{{< kalupa src="tables/prices.csv" preset="html5" merge-cells="true" align="LPP" >}}\n\n'
          '{{< kalupa "tables/tea.txt" >}}\n')
    env = dict(os.environ, KALUPA_CONVERT=converter)

    plain = subprocess.run(["hugo", "--source", site], env=env, capture_output=True)
    said = plain.stdout.decode() + plain.stderr.decode()
    checks.check(plain.returncode != 0 and "build the site with kalupa-hugo" in said,
                 "plain hugo says the tables are not converted")

    built = subprocess.run([os.path.join(integrations, "hugo", "kalupa-hugo"), site, "--quiet"],
                           env=env, capture_output=True)
    checks.check(built.returncode == 0, f"kalupa-hugo builds the site ({built.stderr.decode()})")
    with open(os.path.join(site, "public/ceny/index.html"), encoding="utf-8", newline="") as f:
        page = f.read()
    prices = converted(converter, ["--from=auto", "--to=utf-8", "--input=csv", "--align=LPP",
                                   "--merge-cells", "--preset=html5"],
                       path=os.path.join(site, "tables/prices.csv"))
    tea = converted(converter, ["--from=auto", "--to=utf-8"], path=os.path.join(site, "tables/tea.txt"))
    checks.check(prices in page, "the shortcode with options shows the converter's markup")
    checks.check(tea in page, "the shortcode with the file alone shows the converter's markup")

    write(os.path.join(site, "content/bad.md"),
          '---\ntitle: x\n---\n\n{{< kalupa src="tables/tea.txt" tag-case="big" >}}\n')
    bad = subprocess.run([os.path.join(integrations, "hugo", "kalupa-hugo"), site, "--quiet"],
                         env=env, capture_output=True)
    checks.check(bad.returncode != 0 and "--tag-case takes lower or upper" in bad.stderr.decode(),
                 "a wrong option stops the build with the converter's message")


def main():
    converter, integrations = sys.argv[1:3]
    need("pandoc")
    need("hugo")
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-site-")
    os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    try:
        pandoc_filter(checks, converter, integrations, work)
        hugo_shortcode(checks, converter, integrations, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if checks.failures:
        print(f"{len(checks.failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
