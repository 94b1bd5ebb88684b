#!/usr/bin/env bash
# A recording runs when the app is told to end: its terminal closes (the app started
# in a pseudo terminal that is then closed, so the system hangs it up), or it gets
# SIGTERM or SIGINT. Each time the app ends with 128 + the signal, the recording is
# whole and listed with its page, and no temp file or note is left.
# The app runs in a window (a virtual X display) and records from the dummy audio
# driver's capture device, so a recording grows with real time, not with the
# headless clock, which races ahead: what is left to write at the end stays small.
# Run as: bash recording_signals.sh <fablorin binary> <source dir>
set -euo pipefail
BIN="$1"
SRC="$2"
NAME=recording_signals
if [ -z "${DISPLAY:-}" ]; then
  echo "recording_signals : skipped (no DISPLAY)"
  exit 0
fi
export SDL_AUDIODRIVER=dummy
. "$SRC/tests/scripts/support/recording_runs.bash"

# Runs the app on a terminal of its own until its recording into 2_$1.wav holds
# samples, then ends it as $2 says ("hang-up": the terminal closes; else the signal's
# name); prints the exit status.
record_and_end() {
  python3 - "$BIN" "$DOCS" "$OPEN_PANEL; $(add $(($1 - 1))); wait 100000000" "2_$1.wav" "$2" "$TMP/out.txt" <<'PY'
import glob, os, pty, select, signal, sys, time
binary, docs, steps, name, how, log = sys.argv[1:7]
pid, fd = pty.fork()
if pid == 0:
    os.execv(binary, [binary, "--documents", docs, "--steps", steps])

def captured():
    return any(os.path.getsize(f) > 44 + 4410 for f in glob.glob(os.path.join(docs, name + ".rec*")))

seen = b""
give_up = time.monotonic() + 300  # only a run that never records meets it
with open(log, "wb") as out:
    # The output is read all along: a terminal nobody reads would stop the app.
    while b"record_status_record : " + name.encode() not in seen or not captured():
        if time.monotonic() > give_up:
            os.kill(pid, signal.SIGKILL)
            sys.exit("never recorded into " + name)
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            sys.exit("ended before recording " + name)
        out.write(chunk)
        seen = seen[-4096:] + chunk
if how == "hang-up":
    os.close(fd)
else:
    os.kill(pid, getattr(signal, how))
_, status = os.waitpid(pid, 0)
print(os.WEXITSTATUS(status) if os.WIFEXITED(status) else "killed by %d" % os.WTERMSIG(status))
PY
}

check() {
  python3 - "$DOCS" "$1" <<'PY' || fail "after the recording into 2_$1.wav"
import json, os, sys, wave
docs, count = sys.argv[1], int(sys.argv[2])
entry = json.load(open(os.path.join(docs, "jsonDataFile.json")))["record_data"][1]
assert entry["howMany"] == count, entry
for n in entry["orderSet"][:count]:
    w = wave.open(os.path.join(docs, "2_%d.wav" % n))
    assert w.getnframes() > 0, "2_%d.wav holds nothing" % n
    assert entry["nameSet"][n - 1]["s"] == 4, entry
left = [f for f in os.listdir(docs) if ".rec" in f or ".note" in f or ".tmp" in f]
assert not left, "left behind: %s" % left
PY
}

n=0
for how in hang-up SIGTERM SIGINT; do
  n=$((n + 1))
  case "$how" in hang-up) code=129 ;; SIGTERM) code=143 ;; SIGINT) code=130 ;; esac
  got="$(record_and_end "$n" "$how")" || fail "$how: $got"
  [ "$got" = "$code" ] || fail "$how ended the app with $got, not $code"
  check "$n"
done
echo "recording_signals : a closed terminal, SIGTERM and SIGINT each ended a recording whole and listed"
