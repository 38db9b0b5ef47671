#!/usr/bin/env bash
# While the main window exists Print empties the clipboard, with or without modifiers; other keys
# pass; once the program has ended Print is free again.
source "$(dirname "$0")/x11.bash"

set_clipboard "before start"
xdotool key Print
[ "$(clipboard)" = "before start" ] || fail "Print emptied the clipboard before the program ran"

start_morvane
window=$(main_window) || fail "no main window appeared"

expect_clipboard_emptied_by Print alt+Print ctrl+shift+Print

set_clipboard "kept"
xdotool key a shift+a alt+Tab
sleep 0.3
[ "$(clipboard)" = "kept" ] || fail "another key changed the clipboard"

close_window "$window"
wait_exit "$MORVANE_PID"
[ "$EXIT_CODE" -eq 0 ] || fail "closing the window ended the program with $EXIT_CODE"

set_clipboard "after exit"
xdotool key Print
sleep 0.3
[ "$(clipboard)" = "after exit" ] || fail "Print is still swallowed after the program ended"
echo "PASS"
