#!/usr/bin/env bash
# The app's output is piped into a reader that exits once the recording holds two seconds: the
# app's next printed line meets a closed pipe. The app lives on (the lines are dropped);
# told to end then, it ends with 128 + SIGTERM, and the recording is whole and listed
# with its page, holding every frame its temp held when the reader went, no temp file or
# note left.
# The app runs in a window (a virtual X display) and records from the dummy audio
# driver's capture device, which grows with real time.
# Run as: bash recording_pipe.sh <fablorin binary> <source dir>
set -euo pipefail
BIN="$1"
SRC="$2"
NAME=recording_pipe
if [ -z "${DISPLAY:-}" ]; then
  echo "recording_pipe : skipped (no DISPLAY)"
  exit 0
fi
export SDL_AUDIODRIVER=dummy
. "$SRC/tests/scripts/support/recording_runs.bash"

python3 - "$BIN" "$DOCS" "$OPEN_PANEL; $(add 0); wait 100000000" "$TMP/out.txt" <<'PY' || fail "the app did not outlive its reader"
import os, signal, subprocess, sys
binary, docs, steps, log = sys.argv[1:5]
# Reads the app's lines until the recording's temp holds two seconds of sound, notes how
# many frames it held then, and exits.
READER = r'''
import glob, os, select, struct, sys, time
log, docs = sys.argv[1:3]
out = open(log, "ab")
seen = b""
began = None
while True:
    ready, _, _ = select.select([0], [], [], 0.05)
    if ready:
        chunk = os.read(0, 65536)
        if not chunk:
            sys.exit("the output ended before two seconds of recording")
        out.write(chunk)
        seen = seen[-4096:] + chunk
        if began is None and b"record_status_record : 2_1.wav" in seen:
            began = time.monotonic()
    if began is None:
        continue
    if time.monotonic() > began + 120:
        sys.exit("the recording did not grow to two seconds")
    for temp in glob.glob(os.path.join(docs, "2_1.wav.rec*")):
        try:
            with open(temp, "rb") as f:
                head = f.read(44)
            size = os.path.getsize(temp)
        except OSError:
            continue
        if len(head) < 44:
            continue
        channels, rate = struct.unpack("<HI", head[22:28])
        frames = (size - 44) // (2 * max(channels, 1))
        if frames >= 2 * rate:
            open(log + ".frames", "w").write(str(frames))
            sys.exit(0)
'''
reader = subprocess.Popen([sys.executable, "-c", READER, log, docs], stdin=subprocess.PIPE)
with open(log + ".err", "wb") as err:
    app = subprocess.Popen([binary, "--documents", docs, "--steps", steps], stdout=reader.stdin, stderr=err)
reader.stdin.close()  # the reader's end alone stays open
if reader.wait() != 0:
    app.kill()
    sys.exit("the reader saw no recording")
# The recording runs on; the line the signal prints meets the closed pipe.
if app.poll() is not None:
    sys.exit("the app ended with %d when its reader went" % app.returncode)
app.send_signal(signal.SIGTERM)
code = app.wait()
if code != 128 + signal.SIGTERM:
    sys.exit("the app ended with %s, not %d" % ("signal %d" % -code if code < 0 else code, 128 + signal.SIGTERM))
PY

python3 - "$DOCS" "$TMP/out.txt.frames" <<'PY' || fail "the recording was not kept whole"
import json, os, sys, wave
docs, held = sys.argv[1], int(open(sys.argv[2]).read())
entry = json.load(open(os.path.join(docs, "jsonDataFile.json")))["record_data"][1]
assert entry["howMany"] == 1, entry
w = wave.open(os.path.join(docs, "2_1.wav"))
assert w.getnframes() >= held, "2_1.wav holds %d frames, its temp held %d" % (w.getnframes(), held)
assert entry["nameSet"][0]["s"] == 4, entry
left = [f for f in os.listdir(docs) if ".rec" in f or ".note" in f or ".tmp" in f]
assert not left, "left behind: %s" % left
PY
echo "recording_pipe : the reader of the app's output went once the recording held two seconds; the app lived on and kept it whole"
