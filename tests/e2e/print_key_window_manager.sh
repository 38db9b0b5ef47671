#!/usr/bin/env bash
# Under a window manager that binds Print and Alt+Print itself, the program cannot grab the key:
# it sees it all the same, empties the clipboard, and takes off it a picture put there right after.
# The window manager's own bindings keep working, before, during and after.
source "$(dirname "$0")/x11.bash"

command -v openbox >/dev/null || { echo "SKIP: openbox is not installed"; exit 0; }
sed -e "s|<command>scrot -s</command>|<command>touch $WORK/alt-print-seen</command>|" \
    -e "s|<command>scrot</command>|<command>touch $WORK/print-seen</command>|" \
    /etc/xdg/openbox/rc.xml >"$WORK/rc.xml"
grep -q "print-seen" "$WORK/rc.xml" || fail "the window manager's configuration binds no Print"
openbox --config-file "$WORK/rc.xml" >>"$WORK/openbox.log" 2>&1 &
STARTED+=($!)
wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
# A window manager that cannot start says nothing about this program: the check is skipped, as
# when openbox is not installed, with what openbox said.
if ! wait_until 60 wm_running; then
    echo "SKIP: the window manager did not start"
    cat "$WORK/openbox.log"
    exit 0
fi

# Presses a key and looks for the file its binding touches. The window manager may bind its keys
# a moment after it announces itself, so callers press again until the deadline.
key_touches() {
    xdotool key "$1"
    sleep 0.5
    [ -e "$2" ]
}

wait_until 60 key_touches Print "$WORK/print-seen" || fail "the window manager does not see Print"
rm -f "$WORK/print-seen"

start_morvane
window=$(main_window) || fail "no main window appeared"

expect_clipboard_emptied_by Print alt+Print
wait_until 30 test -e "$WORK/alt-print-seen" || fail "the window manager no longer sees Alt+Print"

# A screenshot program that puts its picture on the clipboard a moment after Print.
python3 -c 'import sys, zlib, struct
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
    + chunk(b"IDAT", zlib.compress(b"\0\xff\0\0")) + chunk(b"IEND", b""))' >"$WORK/shot.png"
xdotool key Print
sleep 0.5
xclip -selection clipboard -t image/png -i "$WORK/shot.png"
png_gone() {
    [ "$(xclip -o -selection clipboard -t image/png 2>/dev/null | wc -c)" -eq 0 ]
}
wait_until 30 png_gone || fail "a picture put on the clipboard right after Print stayed there"

set_clipboard "kept"
xdotool key a shift+a
sleep 0.3
[ "$(clipboard)" = "kept" ] || fail "another key changed the clipboard"

close_window "$window"
wait_exit "$MORVANE_PID"
[ "$EXIT_CODE" -eq 0 ] || fail "closing the window ended the program with $EXIT_CODE"

rm -f "$WORK/print-seen"
set_clipboard "after exit"
wait_until 60 key_touches Print "$WORK/print-seen" || fail "the window manager does not see Print after the program ended"
[ "$(clipboard)" = "after exit" ] || fail "Print still empties the clipboard after the program ended"
echo "PASS"
