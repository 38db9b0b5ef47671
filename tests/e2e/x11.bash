# Sourced by the end-to-end scripts: a private X server, private configuration and runtime folders,
# and the removal of everything started here when the script ends. $1 is the build directory.

BUILD=${1:?usage: $0 BUILD_DIR}
TITLE=Tessik

if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed"
    exit 0
fi
for tool in xdotool xclip xwininfo python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

WORK=$(mktemp -d)
STARTED=()
cleanup() {
    for pid in "${STARTED[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${STARTED[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT

export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

fail() {
    echo "FAIL: $*"
    if [ -s "$WORK/openbox.log" ]; then sed 's/^/openbox: /' "$WORK/openbox.log"; fi
    exit 1
}

# Runs a command until it succeeds, for up to $1 seconds. The deadlines are generous: a machine
# busy with other builds is slow, not wrong.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The program opens the library beside itself: a copy of the program runs beside a copy of the
# build's library (or a new one), so that no run changes the build's Pic.mdb.
mkdir -p "$WORK/app"
cp "$BUILD/Morvane" "$WORK/app/" || fail "no program in $BUILD"
if [ -f "$BUILD/Pic.mdb" ]; then
    cp "$BUILD/Pic.mdb" "$WORK/app/"
else
    "$BUILD/morvane-cli" --library "$WORK/app" init >/dev/null || fail "cannot make a library"
fi
MORVANE=$WORK/app/Morvane

# The server picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
STARTED+=($!)
wait_until 60 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=:$(head -n1 "$WORK/display")

# Starts the program in the background; its pid goes to MORVANE_PID.
start_morvane() {
    "$MORVANE" >>"$WORK/morvane.log" 2>&1 &
    MORVANE_PID=$!
    STARTED+=("$MORVANE_PID")
}

# Prints the id of the program's visible main window, waiting up to a minute for it.
main_window() {
    timeout 60 xdotool search --sync --onlyvisible --name "$TITLE" | head -n1
}

# Prints the window of the two that lies higher in the stacking order.
upper_window() {
    local a b
    a=$(printf '0x%x' "$1")
    b=$(printf '0x%x' "$2")
    # xwininfo lists the root's children from the top down.
    xwininfo -root -children | awk -v a="$a" -v b="$b" '$1 == a || $1 == b { print $1; exit }'
}

# Asks a window to close the way a window manager's close button does.
close_window() {
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x.XOpenDisplay(None)
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
PY
}

process_ended() {
    ! kill -0 "$1" 2>/dev/null
}

# Waits up to a minute for a background process to end; its exit code goes to EXIT_CODE.
wait_exit() {
    wait_until 60 process_ended "$1" || fail "process $1 did not end"
    wait "$1"
    EXIT_CODE=$?
}

clipboard() {
    xclip -o -selection clipboard 2>/dev/null
}

clipboard_is() {
    [ "$(clipboard)" = "$1" ]
}

set_clipboard() {
    printf '%s' "$1" | xclip -selection clipboard
    wait_until 30 clipboard_is "$1" || fail "xclip did not set the clipboard"
}

# Presses a key and looks whether the clipboard is empty then.
key_empties_clipboard() {
    xdotool key "$1"
    sleep 0.5
    clipboard_is ""
}

# Presses each key combination with text on the clipboard; fails unless the clipboard is emptied.
# A program just started may listen for the key a moment after its window shows, so the key is
# pressed again until the deadline.
expect_clipboard_emptied_by() {
    local keys
    for keys in "$@"; do
        set_clipboard "text for $keys"
        wait_until 30 key_empties_clipboard "$keys" || fail "$keys left the clipboard as \"$(clipboard)\""
    done
}
