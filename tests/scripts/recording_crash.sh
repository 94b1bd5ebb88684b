#!/usr/bin/env bash
# Kills the app with SIGKILL while it records, again and again: every run ends one
# recording (saved) and is killed during the next. After every kill the settings file
# parses and every listed recording has its file; a last run to the end leaves no
# temp file of a recording behind.
# Run as: bash recording_crash.sh <fablorin binary> <source dir> [RUNS]
#   RUNS (or CRASH_RUNS): the number of kills, 12 by default.
set -euo pipefail
BIN="$1"
SRC="$2"
RUNS="${3:-${CRASH_RUNS:-12}}"
NAME=recording_crash
. "$SRC/tests/scripts/support/recording_runs.bash"

# Whole settings, and a file for every recording record_data lists.
check() {
  python3 - "$DOCS" "$1" <<'PY' || fail "run $1"
import json, os, sys
docs, run = sys.argv[1], sys.argv[2]
try:
    data = json.load(open(os.path.join(docs, "jsonDataFile.json")))
except Exception as e:
    sys.exit("the settings file does not parse: %s" % e)
records = data.get("record_data", [0] * 100)  # a kill before start-up wrote its defaults
assert isinstance(records, list) and len(records) == 100, "record_data is not a list of 100"
for book, entry in enumerate(records, 1):
    if entry == 0:
        continue
    for n in entry["orderSet"][: entry["howMany"]]:
        name = "%d_%d.wav" % (book, n)
        assert os.path.isfile(os.path.join(docs, name)), "listed %s has no file" % name
PY
}

# Toggle (1208, 162); the add button stands under the last recording (y 239 + 76 x count).
# With four recordings or more, the oldest goes first (slot 1, then delete). Up to four
# recordings a run ends one with the toggle (saved); then the next one runs until the
# kill. The clock is virtual: the long wait passes quickly.
stepsFor() {
  local h="$1" s="$OPEN_PANEL"
  if [ "$h" -ge 4 ]; then s="$s; tap 1208 239; wait 400; tap 1208 363; wait 400"; h=$((h - 1)); fi
  if [ "$h" -lt 4 ]; then s="$s; $(add "$h"); wait 700; tap 1208 162; wait 400"; h=$((h + 1)); fi
  echo "$s; $(add "$h"); wait 100000000"
}
CUT=0  # kills that cut a recording off
for run in $(seq 1 "$RUNS"); do
  "$BIN" --headless --documents "$DOCS" --steps "$(stepsFor "$(nextListed)")" >"$TMP/out.txt" 2>&1 &
  APP=$!
  # Odd runs wait until this run records (its temp file is there), even runs kill at any moment.
  if [ $((run % 2)) -eq 1 ]; then
    for _ in $(seq 1 200); do
      compgen -G "$DOCS/*.wav.rec${APP}.*" >/dev/null && break
      sleep 0.05
    done
    sleep "0.$(printf '%03d' $((RANDOM % 300)))"
  else
    sleep "0.$(printf '%03d' $((200 + RANDOM % 600)))"
  fi
  kill -9 "$APP" 2>/dev/null || true
  wait "$APP" 2>/dev/null || true
  APP=""
  check "$run"
  if compgen -G "$DOCS/*.wav.rec*" >/dev/null; then CUT=$((CUT + 1)); fi
done
[ "$CUT" -ge 1 ] || fail "no kill came during a recording"
python3 -c 'import json,sys; assert json.load(open(sys.argv[1]))["record_data"][1]["howMany"] >= 1' \
  "$DOCS/jsonDataFile.json" || fail "no recording was ever saved"

# A last run to the end opens the book: temp files of cut-off recordings go.
last_run
check last
LEFT="$(find "$DOCS" -maxdepth 1 -name '*.wav.rec*' -print)"
[ -z "$LEFT" ] || fail "temp files of recordings left: $LEFT"
echo "recording_crash : $RUNS kills, $CUT while recording; settings whole, every listed recording has its file"
