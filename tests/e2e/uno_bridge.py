"""What the scripts that drive LibreOffice through its uno bridge share: the
connection to the soffice listening on a port, and its end. Imported by
scripts run with a Python that has LibreOffice's uno module."""

import time

import uno
from com.sun.star.connection import NoConnectException


def connect(port):
    """The component context of the soffice on PORT, once it listens (60 s)."""
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    end = time.monotonic() + 60
    while True:
        try:
            return resolver.resolve(f"uno:socket,host=127.0.0.1,port={port};urp;StarOffice.ComponentContext")
        except NoConnectException:
            if time.monotonic() > end:
                raise
            time.sleep(0.2)


def quit_office(desktop):
    """Closes every document unsaved (one that is modified would ask) and
    ends LibreOffice."""
    documents = desktop.getComponents().createEnumeration()
    while documents.hasMoreElements():
        document = documents.nextElement()
        document.setModified(False)
        document.close(True)
    try:
        desktop.terminate()
    except Exception:  # the bridge goes away with LibreOffice
        pass
