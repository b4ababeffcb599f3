#!/bin/sh
# Runs a test program under an X server of its own, so that no other test's window can
# cover, take or change what it shows and reads back. The server picks a free display
# itself (-displayfd), so any number of these run side by side. Without Xvfb the program
# runs as it is (its display tests skip). The server's process id is in OWN_DISPLAY_SERVER,
# for tests that take the display away.
command -v Xvfb >/dev/null 2>&1 || exec "$@"
dir=$(mktemp -d "${TMPDIR:-/tmp}/own-display-XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# The server writes its display number once it accepts connections.
tries=0
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 500 ]; then
        echo "OwnDisplay: Xvfb did not start" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.02
done
DISPLAY=":$(head -n 1 "$dir/display")"
OWN_DISPLAY_SERVER=$server
# No session bus. Without an address the desktop libraries start a bus for the display
# (autolaunch) by forking the program under test, and the fork of a sanitized program with
# threads can hang on a lock another thread held.
DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"
export DISPLAY OWN_DISPLAY_SERVER DBUS_SESSION_BUS_ADDRESS
"$@"
