#!/usr/bin/env bash
# A second start raises the running window and ends; a killed instance does not block the next.
source "$(dirname "$0")/x11.bash"

start_morvane
first=$(main_window) || fail "no main window appeared"

# Another window on top, so that the raise can be seen in the stacking order.
xmessage -geometry +0+0 cover >/dev/null 2>&1 &
STARTED+=($!)
cover=$(timeout 60 xdotool search --sync --onlyvisible --name '^xmessage$' | head -n1) || fail "no cover window"
[ "$(upper_window "$first" "$cover")" = "$(printf '0x%x' "$cover")" ] || fail "cover window is not on top"

timeout 60 "$MORVANE" >>"$WORK/morvane.log" 2>&1
code=$?
[ "$code" -eq 0 ] || fail "second start ended with $code (124: it did not end)"
first_on_top() {
    [ "$(upper_window "$first" "$cover")" = "$(printf '0x%x' "$first")" ]
}
wait_until 30 first_on_top || fail "the running window was not raised"
[ "$(xdotool search --onlyvisible --name "$TITLE" | wc -l)" -eq 1 ] || fail "the second start opened a window"

kill -9 "$MORVANE_PID"
wait "$MORVANE_PID" 2>/dev/null
start_morvane
next=$(main_window) || fail "after a crash the next start showed no window"
[ "$(xdotool getwindowpid "$next")" = "$MORVANE_PID" ] || fail "the window is not the new instance's"

close_window "$next"
wait_exit "$MORVANE_PID"
[ "$EXIT_CODE" -eq 0 ] || fail "closing the window ended the program with $EXIT_CODE"
echo "PASS"
