#!/usr/bin/env bash
# A long import shows its progress line on a terminal, and nothing on a pipe or with --quiet.
# $1 is the build directory.
set -u
BUILD=${1:?usage: $0 BUILD_DIR}
command -v python3 >/dev/null || { echo "FAIL: python3 is missing (scripts/install-deps.sh)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config

python3 - "$BUILD/morvane-cli" "$WORK" <<'PY'
import os, pty, re, struct, subprocess, sys

cli, work = sys.argv[1], sys.argv[2]
pictures = os.path.join(work, "pictures")
os.makedirs(pictures)
# 24-bit BMP files, each a little different.
side = 96
for n in range(300):
    row = bytes((x * 2 + n) % 256 for x in range(side * 3))
    pixels = row * side
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(os.path.join(pictures, "p%03d.bmp" % n), "wb") as f:
        f.write(header + info + pixels)
files = sorted(os.path.join(pictures, name) for name in os.listdir(pictures))

def run(library, stderr_on_terminal, *options):
    subprocess.run([cli, "--library", library, "init"], check=True, stdout=subprocess.DEVNULL)
    args = [cli, "--library", library, *options, "import", "--threads", "1", *files]
    if not stderr_on_terminal:
        done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return done.returncode, done.stdout, done.stderr
    main, terminal = pty.openpty()
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=terminal)
    os.close(terminal)
    seen = b""
    while True:
        try:
            chunk = os.read(main, 4096)
        except OSError:  # the terminal's other end has closed
            break
        if not chunk:
            break
        seen += chunk
    out = process.stdout.read()
    return process.wait(), out, seen

line = re.compile(rb"\r\d+/300  \d+%  [0-9.]+/s  \d+:\d\d left")
code, out, seen = run(os.path.join(work, "a"), True)
if code != 0 or out.count(b"\n") != 300:
    sys.exit("FAIL: the import on a terminal ended with %d and %d lines" % (code, out.count(b"\n")))
if not line.search(seen):
    sys.exit("FAIL: no progress line on the terminal: %r" % seen[:300])
if not seen.endswith(b"\r\x1b[K"):
    sys.exit("FAIL: the progress line was not cleared at the end: %r" % seen[-60:])
for name, on_terminal, options in (("pipe", False, ()), ("quiet", True, ("--quiet",))):
    code, out, seen = run(os.path.join(work, name), on_terminal, *options)
    if code != 0 or seen:
        sys.exit("FAIL: the import (%s) ended with %d and wrote to stderr: %r" % (name, code, seen[:300]))
print("PASS")
PY
