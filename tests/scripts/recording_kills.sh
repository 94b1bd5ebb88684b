#!/usr/bin/env bash
# Kills the app with SIGKILL around the end of a recording, again and again (25 times
# by default): each run records one and ends it, and is killed soon after it began.
# After every kill the settings parse and list only recordings that have their file;
# nothing piles up beside them; and a last run to the end lists every whole recording
# file of the book, leaving no note behind.
# Run as: bash recording_kills.sh <fablorin binary> <source dir> [RUNS]
set -euo pipefail
BIN="$1"
SRC="$2"
RUNS="${3:-${KILL_RUNS:-25}}"
NAME=recording_kills
. "$SRC/tests/scripts/support/recording_runs.bash"

# $2 = "last": every whole 2_<n>.wav is listed and no note is left.
check() {
  python3 - "$DOCS" "$1" "${2:-}" <<'PY' || fail "run $1"
import hashlib, json, os, re, sys
docs, run, last = sys.argv[1], sys.argv[2], sys.argv[3] == "last"
try:
    data = json.load(open(os.path.join(docs, "jsonDataFile.json")))
except Exception as e:
    sys.exit("the settings file does not parse: %s" % e)
entry = data.get("record_data", [0, 0])[1]
listed = set(entry["orderSet"][: entry["howMany"]]) if entry else set()
for n in listed:
    assert os.path.isfile(os.path.join(docs, "2_%d.wav" % n)), "listed 2_%d.wav has no file" % n
    assert entry["nameSet"][n - 1]["s"] > 0, "2_%d.wav is listed without its page" % n
# A recording listed before the run is, while still listed, the same file: none is overwritten.
digests = {str(n): hashlib.sha256(open(os.path.join(docs, "2_%d.wav" % n), "rb").read()).hexdigest() for n in listed}
seen = os.path.join(os.path.dirname(docs), "listed.json")
before = json.load(open(seen)) if os.path.exists(seen) else {}
for n, digest in before.items():
    if n in digests:
        assert digests[n] == digest, "listed 2_%s.wav was overwritten" % n
json.dump(digests, open(seen, "w"))
names = os.listdir(docs)
kept = [f for f in names if ".kept" in f]
assert not kept, "kept aside: %s" % kept
if last:
    notes = [f for f in names if f.endswith(".note")]
    assert not notes, "notes left: %s" % notes
    for f in names:
        m = re.fullmatch(r"2_(\d)\.wav", f)
        if m:
            assert int(m.group(1)) in listed, "%s is whole and listed nowhere" % f
PY
}

# With four recordings or more, the oldest goes (slot 1, then delete) before the next.
stepsFor() {
  local h="$1" s="$OPEN_PANEL"
  if [ "$h" -ge 4 ]; then s="$s; tap 1208 239; wait 400; tap 1208 363; wait 400"; h=$((h - 1)); fi
  echo "$s; $(add "$h"); wait 700; tap 1208 162; wait 400; wait 100000000"
}
for run in $(seq 1 "$RUNS"); do
  # The last run's lines must not be taken for this one's.
  rm -f "$TMP/out.txt"
  "$BIN" --headless --documents "$DOCS" --steps "$(stepsFor "$(nextListed)")" >"$TMP/out.txt" 2>&1 &
  APP=$!
  began=""
  for _ in $(seq 1 3000); do
    if grep -q "record_status_record : 2_" "$TMP/out.txt" 2>/dev/null; then began=1; break; fi
    kill -0 "$APP" 2>/dev/null || break
    sleep 0.01
  done
  [ -n "$began" ] || fail "run $run never began a recording"
  sleep "0.$(printf '%03d' $((RANDOM % 200)))"
  kill -9 "$APP" 2>/dev/null || true
  wait "$APP" 2>/dev/null || true
  APP=""
  check "$run"
done
last_run
check last last
echo "recording_kills : $RUNS kills, each after its recording began; $(nextListed) listed, none overwritten, every whole recording listed, nothing kept aside"
