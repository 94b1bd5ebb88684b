#!/usr/bin/env bash
# scripts/run on a fresh documents folder opens a real window (in a virtual X
# display) and a screenshot of it shows the app, not a blank screen. The paths it is
# given (library, documents folder, screenshot) are relative to the folder it is started in.
set -euo pipefail
BIN="$1"
SRC="$2"
if ! command -v xvfb-run >/dev/null; then
  echo "run_window : skipped (no xvfb-run)"
  exit 0
fi
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
"$SRC/tools/make-library" "$TMP/lib" --books 1 >/dev/null
SHOT="$TMP/window.png"
SRC="$(cd "$SRC" && pwd)"
(cd "$TMP" && env -u DISPLAY -u WAYLAND_DISPLAY FABLORIN_SKIP_BUILD=1 FABLORIN_BINARY="$BIN" FABLORIN_LIBRARY=lib \
  "$SRC/scripts/run" --fresh --documents docs --steps "wait-log 60000 Book is ready; shot window.png; quit") >"$TMP/out.txt" 2>&1 || {
  cat "$TMP/out.txt"
  exit 1
}
grep -qF "documents in $TMP/docs" "$TMP/out.txt" || { cat "$TMP/out.txt"; echo "run_window : documents not in the caller's folder"; exit 1; }
[ -f "$SHOT" ] || { echo "run_window : no screenshot in the caller's folder"; exit 1; }
grep -q "running in a virtual X display" "$TMP/out.txt" || { cat "$TMP/out.txt"; exit 1; }
python3 - "$SHOT" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", data[16:24])
assert (w, h) == (1280, 800), (w, h)
# Decode the image and count distinct colours: a blank window has one.
pos, idat = 8, b""
while pos < len(data):
    n = struct.unpack(">I", data[pos:pos + 4])[0]
    kind = data[pos + 4:pos + 8]
    if kind == b"IDAT":
        idat += data[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(idat)
stride = len(raw) // h
colours = {raw[r * stride + 1 + i:r * stride + 5 + i] for r in range(0, h, 40) for i in range(0, stride - 5, 4 * 37)}
assert len(colours) > 3, "the window looks blank"
print("run_window : window screenshot", w, "x", h, "with", len(colours), "sampled colours")
PY
