"""Run with a Python that has LibreOffice's uno module: connects to the
soffice listening on PORT, makes a sheet of a small price list (a merged
title, a cell with a line break, no-break spaces, "€", "→", a merged note,
an empty cell) and copies it with Calc's own .uno:Copy, as a user's Ctrl+C
does; "again" copies the same range once more; "block" makes a stock sheet
with a 2x2 merged block and copies a part of it (B2:D4) whose first row and
column the block starts; "quit" ends LibreOffice.

usage: calc_copy.py PORT new|again|block|quit
"""

import sys

from uno_bridge import connect, quit_office

ROWS = [
    ["Ceník 2024", "", ""],
    ["Zboží", "Cena", "Poznámka"],
    ["Káva\nzrnková", "12\u00a0500,00 €", "→ skladem"],
    ["Čaj v\u00a0Praze", "35 €", ""],
    ["Cukr", "", "1 < 2 & 3"],
]

# The stock sheet for "block": B2:C3 merged, copied as B2:D4.
BLOCK_ROWS = [
    ["Sklad", "Leden", "Únor", "Březen"],
    ["Káva", "Vyprodáno", "", "12"],
    ["Čaj", "", "", "7"],
    ["Cukr", "3", "4", "5"],
]


def new_sheet(desktop, rows, merged):
    """A new Calc document whose first sheet holds `rows`, the ranges
    `merged` merged; the document and the sheet."""
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, ())
    sheet = doc.Sheets.getByIndex(0)
    for r, row in enumerate(rows):
        for c, text in enumerate(row):
            if text:
                sheet.getCellByPosition(c, r).setString(text)
    for cells in merged:
        sheet.getCellRangeByName(cells).merge(True)
    return doc, sheet


def main():
    port, what = sys.argv[1], sys.argv[2]
    ctx = connect(port)
    smgr = ctx.ServiceManager
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    if what == "quit":
        quit_office(desktop)
        return 0
    if what == "new":
        doc, sheet = new_sheet(desktop, ROWS, ("A1:C1", "C3:C4"))
    elif what == "block":
        doc, sheet = new_sheet(desktop, BLOCK_ROWS, ("B2:C3",))
    else:
        doc = desktop.getCurrentComponent()
        sheet = doc.Sheets.getByIndex(0)
    controller = doc.getCurrentController()
    controller.select(sheet.getCellRangeByName("B2:D4" if what == "block" else "A1:C5"))
    dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)
    dispatcher.executeDispatch(controller.getFrame(), ".uno:Copy", "", 0, ())
    print("copied")
    return 0


if __name__ == "__main__":
    sys.exit(main())
