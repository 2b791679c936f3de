#!/usr/bin/env python3
"""The preview page checked as web authors check theirs: the W3C Nu HTML
Checker (vnu.jar, with Java) and axe-core in headless Chromium.

A price list with a title merged over rows and columns, product names as
row headers, a totals footer, groups in bodies of their own and the HTML5
preset: the checker has nothing to report, not even a warning, and axe finds
no violation (its table rules, th-has-data-cells, td-headers-attr,
scope-attr-valid, table-duplicate-name and the others, included); nor on a
matrix of row and column headers with an empty corner. With the
default settings the checker reports only the obsolete markup it is known
for.

usage: web_checks_test.py E2E_TOOL KALUPA_CONVERT NPM_DIR [CHROMIUM]
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from xsession import SKIP, Checks, stop

# The title "Nápoje" spans two rows and two columns; "Cena" two columns.
PRICE_LIST = [
    ["Nápoje~", "", "Cena~", ""],
    ["^", "^", "bez DPH", "s DPH"],
    ["Čaj zelený", "100 g", "31 Kč", "35 Kč"],
    ["Káva → silná", "250 g", "43 Kč", "49 Kč"],
    ["Kakao", "250 g", "^", "^"],
    ["Voda <perlivá> & čistá", "1 l", "13 Kč", "15 Kč"],
    ["Celkem", "", "", "148 Kč"],
]
STRUCTURE = ["--row-spans", "--accessible-headers", "--header-columns", "1", "--footer-rows",
             "1", "--group-bodies", "--header-ids", "--id-prefix", "cenik-", "--escape",
             "--caption", "Nápoje <2024> & spol.", "--align", "LSPP"]

# Days across, times of day down, and the empty corner above the times.
MATRIX = [["", "Po", "Út"], ["Ráno", "1", "2"], ["Večer", "3", ""]]
MATRIX_OPTIONS = ["--accessible-headers", "--header-columns", "1", "--align", "LPP"]

# What the checker says of the default markup and page: the obsolete
# <center>, and a page that is no HTML5 document of its own.
KNOWN_DEFAULT_MESSAGES = (
    "The “center” element is obsolete",
    "Start tag seen without seeing a doctype first",
    "Element “head” is missing a required instance of child element “title”",
    "Legacy encoding “windows-1250” used",
    "Consider adding a “lang” attribute",
    "This document appears to be written in",
)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=180, **kwargs)


def make_page(tool, converter, work, name, params_args, options, encoding, table=PRICE_LIST):
    """The page the window's Test writes for `table` (the price list): a
    parameter file from `params_args`, the converter's markup with
    `options`. Without --escape, the cells lose the characters that would
    be markup."""
    rows = table if "--escape" in options else [
        [cell.replace("<", "").replace(">", "").replace("&", "a") for cell in row]
        for row in table]
    return preview_page(tool, converter, work, name, rows, params_args, options, encoding)


def preview_page(tool, converter, work, name, rows, params_args, options, encoding):
    """The page the window's Test writes for `rows` converted with `options`
    under a parameter file from `params_args`, kept in `work`."""
    params = os.path.join(work, name + ".dat")
    subprocess.run([tool, "params", params, *params_args], check=True, timeout=60)
    text = "".join("\t".join(row) + "\n" for row in rows).encode("utf-8")
    markup = run([converter, "--params", params, "--from", "utf-8", *options], input=text,
                 check=True).stdout
    output = os.path.join(work, name + ".out")
    with open(output, "wb") as f:
        f.write(markup)
    env = dict(os.environ, TMPDIR=os.path.join(work, name))
    env.pop("XDG_RUNTIME_DIR", None)
    os.mkdir(env["TMPDIR"])
    page = run([tool, "preview", params, output, encoding], env=env, text=True,
               check=True).stdout.strip()
    kept = os.path.join(work, name + ".html")
    shutil.copy(page, kept)
    return kept


def vnu_messages(java, vnu, page):
    """Every message of the checker: (type, subtype, text)."""
    done = run([java, "-jar", vnu, "--format", "json", "--also-check-css", page])
    report = json.loads(done.stderr.decode("utf-8") or "{}")
    return [(m.get("type"), m.get("subType"), m.get("message", ""))
            for m in report.get("messages", [])]


class DevTools:
    """Chromium's DevTools protocol over the pipe it opens with
    --remote-debugging-pipe: commands on fd 3, replies on fd 4, each JSON
    message ended by a NUL byte."""

    def __init__(self, chromium, work, url):
        profile = os.path.join(work, "profile")
        os.mkdir(profile)
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", f"--user-data-dir={profile}", "--remote-debugging-pipe",
                   url]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        env = dict(os.environ, HOME=work)
        env.pop("DISPLAY", None)

        def pipes():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     pass_fds=(3, 4), preexec_fn=pipes)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.buffer = b""

    def call(self, method, params=None, attached=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if attached:
            message["sessionId"] = attached
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.buffer:
                chunk = os.read(self.from_browser, 1 << 16)
                if not chunk:
                    raise RuntimeError("Chromium closed its DevTools pipe")
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]

    def close(self):
        os.close(self.to_browser)
        os.close(self.from_browser)
        stop(self.proc)


def axe_violations(chromium, axe_source, page, work):
    """axe-core's violations on the page, each as (rule id, [targets]), and
    how many of its elements have a scope attribute."""
    browser = DevTools(chromium, work, "file://" + page)
    try:
        attached = None
        end = time.monotonic() + 60
        while attached is None:
            targets = [t for t in browser.call("Target.getTargets")["targetInfos"]
                       if t["type"] == "page" and t["url"].startswith("file://")]
            if targets:
                attached = browser.call("Target.attachToTarget",
                                        {"targetId": targets[0]["targetId"], "flatten": True})["sessionId"]
            elif time.monotonic() > end:
                raise RuntimeError("no page target")
            else:
                time.sleep(0.05)
        # The target may still show the blank page it starts with: wait for
        # the file's document. An evaluation in a document that the
        # navigation then replaces fails, and is tried again.
        loaded = ("new Promise(r => { const check = () => location.protocol === 'file:' && "
                  "document.readyState === 'complete' ? r(1) : setTimeout(check, 50); check(); })")
        # axe-core and its run in one evaluation, so that both see one document.
        run = (axe_source + ";\naxe.run(document).then(r => JSON.stringify([r.violations.map("
               "v => [v.id, v.nodes.map(n => n.target.join(' '))]), "
               "document.querySelectorAll('[scope]').length]))")
        while True:
            try:
                browser.call("Runtime.evaluate", {"expression": loaded, "awaitPromise": True}, attached)
                result = browser.call("Runtime.evaluate", {"expression": run, "awaitPromise": True,
                                                           "returnByValue": True}, attached)
                break
            except RuntimeError:
                if time.monotonic() > end:
                    raise
                time.sleep(0.1)
        if "exceptionDetails" in result:
            raise RuntimeError(str(result["exceptionDetails"]))
        violations, scoped = json.loads(result["result"]["value"])
        return [tuple(v) for v in violations], scoped
    finally:
        browser.close()


def web_tools(npm_dir, chromium=None):
    """Java, the checker's vnu.jar, axe-core's script and Chromium, as the
    test script installs them; None, said, when one is missing."""
    chromium = chromium or shutil.which("chromium") or "/usr/bin/chromium"
    java = shutil.which("java")
    vnu = os.path.join(npm_dir, "node_modules", "vnu-jar", "build", "dist", "vnu.jar")
    axe = os.path.join(npm_dir, "node_modules", "axe-core", "axe.min.js")
    for what, path in (("java", java), ("vnu.jar", vnu), ("axe-core", axe),
                       ("Chromium", chromium)):
        if not path or not os.path.exists(path):
            print(f"SKIP: {what} is not installed (scripts/test.sh installs it)")
            return None
    return java, vnu, axe, chromium


def main():
    tool, converter, npm_dir = sys.argv[1:4]
    tools = web_tools(npm_dir, sys.argv[4] if len(sys.argv) > 4 else None)
    if tools is None:
        return SKIP
    java, vnu, axe, chromium = tools
    checks = Checks()
    work = tempfile.mkdtemp(prefix="kalupa-web-")
    try:
        modern = make_page(tool, converter, work, "modern",
                           ["preset=html5", "chbSlucovatBunky=1", "eZahlavi=2", "eSkupina=3"],
                           STRUCTURE, "utf-8")
        with open(modern, "rb") as f:
            text = f.read().decode("utf-8")
        checks.check(text.startswith('<!DOCTYPE html>\r\n<html lang="cs">\r\n<head>\r\n'
                                     '<meta charset="utf-8">\r\n'),
                     "the HTML5 page opens with its doctype, language and charset")
        for part in ('<th class="zl" colspan="2" rowspan="2" scope="col" id="cenik-1-1">'
                     'Nápoje</th>',
                     '<th class="zr" colspan="2" scope="col" id="cenik-1-3">Cena</th>',
                     '<th class="zl" scope="row" id="cenik-3-1">Čaj zelený</th>',
                     '<td class="rsr" rowspan="2" headers="cenik-1-3 cenik-2-4 cenik-4-1 '
                     'cenik-5-1">49 Kč</td>',
                     "<caption>Nápoje &lt;2024&gt; &amp; spol.</caption>",
                     "Káva → silná", "Voda &lt;perlivá&gt; &amp; čistá", "<tfoot>"):
            checks.check(part in text, f"the page holds {part}")
        checks.check("<center>" not in text and "valign" not in text, "no obsolete markup")

        messages = vnu_messages(java, vnu, modern)
        checks.equal(messages, [], "the W3C checker has nothing to report on the HTML5 page")

        violations, scoped = axe_violations(chromium, open(axe, encoding="utf-8").read(), modern,
                                            work)
        checks.check(scoped >= 8, f"the browser's DOM has the scope attributes ({scoped})")
        checks.equal(violations, [], "axe-core finds no violation on the HTML5 page")

        # A matrix with row headers: its empty corner is no empty header.
        matrix = make_page(tool, converter, work, "matrix", ["preset=html5"], MATRIX_OPTIONS,
                           "utf-8", MATRIX)
        with open(matrix, "rb") as f:
            text = f.read().decode("utf-8")
        checks.check("\t\t\t<td></td>\r\n\t\t\t<th class=\"zr\" scope=\"col\">Po</th>" in text,
                     "the matrix's corner is an empty td")
        checks.equal(vnu_messages(java, vnu, matrix), [],
                     "the W3C checker has nothing to report on the matrix")
        matrix_work = os.path.join(work, "matrix-browser")
        os.mkdir(matrix_work)
        violations, scoped = axe_violations(chromium, open(axe, encoding="utf-8").read(), matrix,
                                            matrix_work)
        checks.check(scoped >= 4, f"the matrix's DOM has the scope attributes ({scoped})")
        checks.equal(violations, [], "axe-core finds no violation on the matrix")

        # The defaults: the obsolete markup the checker is known to report,
        # and nothing else.
        # The checker reads a file as UTF-8 whatever it declares: the default
        # page is checked in UTF-8.
        default = make_page(tool, converter, work, "default", [], [], "utf-8")
        messages = vnu_messages(java, vnu, default)
        unknown = [m for m in messages
                   if not any(m[2].startswith(k) for k in KNOWN_DEFAULT_MESSAGES)]
        checks.check(any("center" in m[2] for m in messages),
                     "the checker reports the default <center>")
        checks.equal(unknown, [], "no message beyond the known obsolete markup")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
