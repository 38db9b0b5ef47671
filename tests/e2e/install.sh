#!/usr/bin/env bash
# The installed program: desktop entry, icons, help file, and a first start that makes the user's own
# library under $XDG_DATA_HOME, which morvane-cli then finds by itself.
source "$(dirname "$0")/x11.bash"

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/install-deps.sh)"
PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || fail "install failed: $(cat "$WORK/install.log")"

for program in Morvane morvane-cli; do
    [ -x "$PREFIX/bin/$program" ] || fail "$program is not installed"
done
entry=$PREFIX/share/applications/morvane.desktop
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx 'Name=Tessik 图片管理器' "$entry" || fail "the desktop entry has the wrong name"
grep -q '^Categories=.*Graphics;.*Viewer;' "$entry" || fail "the desktop entry lacks its categories"
for side in 16 22 24 32 48 64 128 256; do
    icon=$PREFIX/share/icons/hicolor/${side}x${side}/apps/morvane.png
    size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$icon") \
        || fail "no ${side} pixel icon"
    [ "$size" = "${side}x${side}" ] || fail "the ${side} pixel icon is $size"
done
python3 -c 'import sys, xml.etree.ElementTree as e; r = e.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg")' \
    "$PREFIX/share/icons/hicolor/scalable/apps/morvane.svg" || fail "no scalable icon"
[ -s "$PREFIX/share/doc/morvane/说明.txt" ] || fail "the help file is not installed"
for page in Morvane morvane-cli; do
    gzip -t "$PREFIX/share/man/man1/$page.1.gz" || fail "no manual page for $page"
done
[ -s "$PREFIX/share/bash-completion/completions/morvane-cli" ] || fail "the completion of morvane-cli is not installed"

export XDG_DATA_HOME=$WORK/data
MORVANE=$PREFIX/bin/Morvane
start_morvane
window=$(main_window) || fail "the installed program showed no window: $(cat "$WORK/morvane.log")"
library=$XDG_DATA_HOME/Morvane/Pic.mdb
[ -f "$library" ] || fail "no library under \$XDG_DATA_HOME"
[ "$(stat -c %a "$library")" = 600 ] || fail "the new library is not private: $(stat -c %a "$library")"
[ ! -e "$PREFIX/bin/Pic.mdb" ] || fail "a library was made beside the installed program"
"$PREFIX/bin/morvane-cli" categories | grep -q '全部图片' || fail "morvane-cli does not find the window's library"

close_window "$window"
wait_exit "$MORVANE_PID"
[ "$EXIT_CODE" -eq 0 ] || fail "closing ended the program with $EXIT_CODE"
echo "PASS"
