#!/usr/bin/env bash
# The recording panel as a reader uses it, headless on a library of book 2: open the
# book at its fourth page, record, turn two pages over the text, end the recording
# with the rec button, which plays it back on channel 16 for the recorded length;
# quit. Started again, the book lists the recording with the label 4, and it plays. Where
# setfacl can give the documents folder a default ACL that lets others write, the takes are
# still closed to their writes.
# Run as: bash recording.sh <fablorin binary> <source dir>
set -euo pipefail
BIN="$1"
SRC="$2"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "recording : $*" >&2; [ -f "$TMP/out.txt" ] && tail -20 "$TMP/out.txt" >&2; exit 1; }

. "$SRC/tests/scripts/support/book2_documents.bash"
run() { "$BIN" --headless --documents "$DOCS" --steps "$1" >"$TMP/out.txt" 2>&1 || fail "the run failed: $1"; }
ACL=0
if command -v setfacl >/dev/null && setfacl -d -m o::rwx,g::rwx,m::rwx "$DOCS" 2>/dev/null; then ACL=1; fi
# closed FILE: neither group nor others may write the take.
closed() {
  [ "$ACL" = 1 ] || return 0
  case "$(stat -c %A "$1")" in
    ?????w????|????????w?) fail "$1 can be written by others: $(stat -c %A "$1")" ;;
  esac
}

# Toggle (1208, 162), add and slot 1 (1208, 239), rec (1208, 299): the panel 100 px down.
# The drags run over the first line of the text of pages 23 and 24.
run "wait 2000; page 23; wait 1500; tap 1208 162; wait 500; tap 1208 239; wait 1000;
     drag 800 391 680 391 300; wait 1500; drag 800 150 680 150 300; wait 1500; dump $TMP/tree.txt;
     tap 1208 299; wait 500; dump-audio $TMP/playing.txt; wait 4000; dump-audio $TMP/later.txt;
     wait 1500; dump-audio $TMP/ended.txt; quit"
grep -q "scene page_25" "$TMP/tree.txt" || fail "two pages were not turned while recording"
grep -q "clearRecord is activated" "$TMP/out.txt" && fail "turning a page over the text ended the recording"
[ -f "$DOCS/2_1.wav" ] || fail "no recording file 2_1.wav"
closed "$DOCS/2_1.wav"
MS="$(python3 -c 'import sys,wave; w=wave.open(sys.argv[1]); print(int(w.getnframes()*1000/w.getframerate()))' "$DOCS/2_1.wav")"
# From the add's handler to the rec's: 1000 + 300 + 1500 + 300 + 1500 ms and a few frames of taps.
[ "$MS" -ge 4600 ] && [ "$MS" -le 5000 ] || fail "the recording is $MS ms long"
grep -q "channel 16 file=2_1.wav playing" "$TMP/playing.txt" || fail "no playback on channel 16: $(cat "$TMP/playing.txt")"
grep -q "channel 16 file=2_1.wav playing" "$TMP/later.txt" || fail "the playback ended before the recorded length"
grep -q "channel 16" "$TMP/ended.txt" && fail "the playback outlasted the recording: $(cat "$TMP/ended.txt")"
python3 - "$DOCS/jsonDataFile.json" <<'PY' || fail "record_data after the first run"
import json, sys
e = json.load(open(sys.argv[1]))["record_data"][1]
assert e["howMany"] == 1 and e["orderSet"] == [1, 2, 3, 4, 5] and e["nameSet"][0] == {"s": 4, "e": 1}, e
PY

run "wait 2000; page 23; wait 1500; tap 1208 162; wait 500; dump $TMP/list.txt; tap 1208 239; wait 500;
     dump-audio $TMP/again.txt; quit"
grep "image name=r_btn_slot_1 " "$TMP/list.txt" | grep -q "hidden" && fail "the recording is not listed"
grep -q 'text name=hasName_1 .*text="4"' "$TMP/list.txt" || fail "the label is not page 4: $(grep hasName_1 "$TMP/list.txt")"
grep -q "channel 16 file=2_1.wav playing" "$TMP/again.txt" || fail "the listed recording does not play"
# A recording running when the app quits is completed and listed.
run "wait 2000; page 23; wait 1500; tap 1208 162; wait 500; tap 1208 315; wait 1000; quit"
[ -f "$DOCS/2_2.wav" ] || fail "the recording running at the quit has no file"
closed "$DOCS/2_2.wav"
python3 - "$DOCS/jsonDataFile.json" <<'PY' || fail "the recording running at the quit is not listed"
import json, sys
e = json.load(open(sys.argv[1]))["record_data"][1]
assert e["howMany"] == 2 and e["nameSet"][1]["s"] == 4, e
PY
echo "recording : recorded over three pages ($MS ms), played on channel 16, listed as page 4 after a restart"
