#!/bin/sh
# Started by a compositor as its client: writes the environment it gives its
# clients (DISPLAY for its XWayland, say) to the file named, then waits to be
# stopped with the compositor.
env > "$1.part" && mv "$1.part" "$1"
exec sleep 3600
