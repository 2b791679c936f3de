#!/usr/bin/python3
"""Gives a headless mutter's seat a keyboard: mutter adds its virtual keyboard
once a RemoteDesktop session has sent a key. Starts such a session on the
session bus, sends one press and release of Shift, prints "ready" and keeps
the session open until it is stopped (the session ends with its client).
Each line on its standard input names evdev key codes to press, in order, and
release ("1", Escape, closes GNOME Shell's overview; "56 62" is Alt+F4);
"sent" tells that they went.

Runs with Debian's python3, whose gi (python3-gi) speaks D-Bus.
"""

import sys

from gi.repository import Gio, GLib

BUS = "org.gnome.Mutter.RemoteDesktop"
SHIFT = 42  # evdev KEY_LEFTSHIFT


def call(bus, path, interface, method, args=None, reply=None):
    return bus.call_sync(BUS, path, interface, method, args, reply, Gio.DBusCallFlags.NONE, 10000, None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    (session,) = call(bus, "/org/gnome/Mutter/RemoteDesktop", BUS, "CreateSession", None,
                      GLib.VariantType.new("(o)")).unpack()
    call(bus, session, BUS + ".Session", "Start")
    for pressed in (True, False):
        call(bus, session, BUS + ".Session", "NotifyKeyboardKeycode", GLib.Variant("(ub)", (SHIFT, pressed)))
    print("ready", flush=True)
    loop = GLib.MainLoop()

    def line(channel, condition):
        text = sys.stdin.readline()
        if not text:
            loop.quit()  # the test has gone
            return False
        codes = [int(code) for code in text.split() if code.isdigit()]
        # Pressed in order, released the other way round: "56 62" is Alt+F4.
        for code, pressed in [(c, True) for c in codes] + [(c, False) for c in reversed(codes)]:
            call(bus, session, BUS + ".Session", "NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, pressed)))
        print("sent", flush=True)
        return True
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, line)
    loop.run()


if __name__ == "__main__":
    sys.exit(main())
