#!/usr/bin/env bash
# "Open with": with the installed desktop entry the default for JPEG, xdg-open of a photo starts the
# program and imports the photo; a second xdg-open while it runs imports into the same window, and
# one program remains.
for tool in xdg-open xdg-mime; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (xdg-utils, scripts/install-deps.sh)"; exit 0; }
done
command -v desktop-file-validate >/dev/null \
    || { echo "SKIP: desktop-file-validate is not installed (desktop-file-utils, scripts/install-deps.sh)"; exit 0; }
source "$(dirname "$0")/x11.bash"

PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || fail "install failed: $(cat "$WORK/install.log")"
desktop-file-validate "$PREFIX/share/applications/morvane.desktop" || fail "the desktop entry does not validate"
# The installed program keeps its library under XDG_DATA_HOME; no desktop is named, so xdg-open
# follows the desktop entries and the default it is told.
export PATH=$PREFIX/bin:$PATH XDG_DATA_HOME=$WORK/data XDG_DATA_DIRS=$PREFIX/share:/usr/share
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION BROWSER
xdg-mime default morvane.desktop image/jpeg
[ "$(xdg-mime query default image/jpeg)" = morvane.desktop ] || fail "morvane.desktop is not the JPEG default"

# Two photos, written by the program's own export from a scratch library.
python3 - "$WORK/photo.bmp" <<'PY'
import struct, sys
side = 48
pixels = bytes((x * 5) % 256 for x in range(side * 3)) * side
info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + info + pixels)
PY
scratch=$WORK/scratch
morvane-cli --library "$scratch" init >/dev/null && morvane-cli --library "$scratch" import "$WORK/photo.bmp" >/dev/null \
    && morvane-cli --library "$scratch" export --to "$WORK" 1 >/dev/null || fail "no photo to open"
mkdir -p "$WORK/photos"
cp "$WORK"/1_*.JPG "$WORK/photos/photo.jpg" && cp "$WORK"/1_*.JPG "$WORK/photos/other.jpg" || fail "no photo exported"

titles() {
    morvane-cli list --category 1 2>/dev/null | cut -f3
}
imported() {
    [ "$(titles | sort | tr '\n' ' ')" = "$1" ]
}
# The copies of the installed program running now.
running() {
    local pid
    for pid in $(pgrep -x Morvane); do
        [ "$(readlink "/proc/$pid/exe")" = "$PREFIX/bin/Morvane" ] && echo "$pid"
    done
}

xdg-open "$WORK/photos/photo.jpg" >>"$WORK/morvane.log" 2>&1 &
STARTED+=($!)
OPENER=$!
window=$(main_window) || fail "xdg-open showed no window: $(cat "$WORK/morvane.log")"
wait_until 60 imported "photo " || fail "the photo was not imported: $(titles)"

timeout 60 xdg-open "$WORK/photos/other.jpg" >>"$WORK/morvane.log" 2>&1
code=$?
[ "$code" -eq 0 ] || fail "the second xdg-open ended with $code (124: it did not end)"
wait_until 60 imported "other photo " || fail "the second photo was not imported: $(titles)"
[ "$(running | wc -l)" -eq 1 ] || fail "not one program runs: $(running)"
[ "$(xdotool search --onlyvisible --name "$TITLE" | wc -l)" -eq 1 ] || fail "the second start opened a window"
[ -f "$WORK/photos/photo.jpg" ] && [ -f "$WORK/photos/other.jpg" ] || fail "an opened file was removed"

close_window "$window"
wait_exit "$OPENER"
[ "$EXIT_CODE" -eq 0 ] || fail "closing ended the program with $EXIT_CODE"
echo "PASS"
