#!/bin/bash
# The showcase in a real window under Xvfb: a screenshot of the window's size
# that is not blank, at the default and at a stretched size. Then the window
# tests (resizing, touch mapping), which need a display.
# Usage: bash window.sh <fablorin> <source dir>
set -u
bin="$1"
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "window: skipped (xvfb-run is not installed)"
    exit 0
fi
out=$(mktemp -d /tmp/fablorin-window-XXXXXX)
trap 'rm -rf "$out"' EXIT

# Prints "W H distinct-colours" of a PNG (through ImageMagick when present, else Python).
describe() {
    if command -v identify >/dev/null 2>&1; then
        identify -format '%w %h %k' "$1"
    else
        python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
w, h, depth, ctype = struct.unpack('>IIBB', data[16:26])
pos, idat = 8, b''
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    if kind == b'IDAT':
        idat += data[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(idat)
bpp = {2: 3, 6: 4}.get(ctype, 4)
stride, prev, colours = w * bpp, bytearray(w * bpp), set()
for y in range(h):
    f, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = row[i - bpp] if i >= bpp else 0
        b, c = prev[i], prev[i - bpp] if i >= bpp else 0
        if f == 1: row[i] = (row[i] + a) & 255
        elif f == 2: row[i] = (row[i] + b) & 255
        elif f == 3: row[i] = (row[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    if y % 8 == 0:
        colours.update(bytes(row[i:i + 3]) for i in range(0, stride, bpp * 4))
    prev = row
print(w, h, len(colours))
PY
    fi
}

fail=0
check() {  # size, expected width, expected height
    local size="$1" w="$2" h="$3" shot="$out/shot-$1.png"
    local args=()
    [ "$size" != default ] && args=(--size "$size")
    if ! timeout 60 xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" "${args[@]}" --documents "$out/docs-$size" --scene showcase \
            --steps "wait 500; shot $shot; quit" >"$out/log-$size.txt" 2>&1; then
        echo "window: fablorin failed at size $size"; cat "$out/log-$size.txt"; fail=1; return
    fi
    if grep -q "falling back to headless" "$out/log-$size.txt"; then
        echo "window: no window opened at size $size"; cat "$out/log-$size.txt"; fail=1; return
    fi
    if [ ! -s "$shot" ]; then echo "window: no screenshot at size $size"; fail=1; return; fi
    read -r gw gh colours < <(describe "$shot")
    if [ "$gw" != "$w" ] || [ "$gh" != "$h" ]; then
        echo "window: screenshot is ${gw}x${gh}, expected ${w}x${h}"; fail=1; return
    fi
    if [ "${colours:-0}" -lt 100 ]; then
        echo "window: screenshot at size $size looks blank ($colours colours)"; fail=1; return
    fi
    echo "window: ${gw}x${gh} screenshot with $colours colours at size $size"
}

check default 1280 800
check 960x600 960 600

tests="$(dirname "$bin")/tests/window_test"
if [ -x "$tests" ]; then
    if ! timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" "$tests"; then
        echo "window: window tests failed"; fail=1
    fi
fi
exit $fail
