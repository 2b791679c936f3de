"""Run with a Python that has LibreOffice's uno module: connects to the
soffice listening on PORT, opens a new Writer document, pastes the clipboard
with Writer's own .uno:Paste, as a user's Ctrl+V does, and stores the
document as HTML at OUT; prints what Writer made of it: the number of its
text tables and, for each cell of the first, its name and its paragraph's
alignment (left, center, right). "quit" ends LibreOffice.

usage: writer_paste.py PORT paste OUT | PORT quit
"""

import sys

import uno
from com.sun.star.beans import PropertyValue
from uno_bridge import connect, quit_office

ADJUST = {0: "left", 1: "right", 2: "block", 3: "center", 4: "stretch"}


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def main():
    port, what = sys.argv[1], sys.argv[2]
    ctx = connect(port)
    smgr = ctx.ServiceManager
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    if what == "quit":
        quit_office(desktop)
        return 0
    doc = desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, ())
    dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)
    dispatcher.executeDispatch(doc.getCurrentController().getFrame(), ".uno:Paste", "", 0, ())
    tables = doc.getTextTables()
    print(f"tables {tables.getCount()}")
    if tables.getCount() > 0:
        table = tables.getByIndex(0)
        for name in table.getCellNames():
            paragraphs = table.getCellByName(name).getText().createEnumeration()
            adjust = paragraphs.nextElement().ParaAdjust if paragraphs.hasMoreElements() else 0
            print(f"cell {name} {ADJUST.get(int(adjust), adjust)}")
    doc.storeToURL(uno.systemPathToFileUrl(sys.argv[3]), (prop("FilterName", "HTML (StarWriter)"),))
    print("pasted")
    return 0


if __name__ == "__main__":
    sys.exit(main())
