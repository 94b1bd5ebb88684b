#!/usr/bin/env bash
# Kills the app at random moments while it writes its settings and installs a
# library from a content server on 127.0.0.1, again and again. After every kill
# the settings file parses, an installed book is whole and the recording is
# untouched; after a last run to the end no temp file is left and all content
# is there. Where unshare can, every launch is the first process of a fresh pid
# namespace, as in a container: the same pid each time, told apart by its start time.
# Run as: bash crash_safety.sh <fablorin binary> <source dir> [RUNS]
#   RUNS (or CRASH_RUNS): the number of kills, 20 by default (CI); 300 on demand.
set -euo pipefail
BIN="$1"
SRC="$2"
RUNS="${3:-${CRASH_RUNS:-20}}"
TMP="$(mktemp -d)"
SERVER=""
APP=""
cleanup() {
  if [ -n "$APP" ]; then kill -9 "$APP" 2>/dev/null || true; fi
  if [ -n "$SERVER" ]; then kill "$SERVER" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "crash_safety : $*" >&2; [ -f "$TMP/out.txt" ] && tail -20 "$TMP/out.txt" >&2; exit 1; }

LIB="$TMP/lib"
"$SRC/tools/make-library" "$LIB" --books 1 >/dev/null
. "$SRC/tests/scripts/support/serve_library.bash"
serve_library "$LIB" || fail "the content server did not start"

ARCH="$LIB/QM/split/qm_r_all"
unzip -Z1 "$ARCH/qm_r_all_data.zip" | grep -v '/$' >"$TMP/all.list"
unzip -Z1 "$ARCH/qm_r_b01.zip" | grep -v '/$' >"$TMP/book.list"
DOCS="$TMP/docs"
MARKER="$DOCS/effect/qm_r_b01/p3_en_1.mp3"
mkdir -p "$DOCS" "$TMP/apptmp"
head -c 48000 /dev/urandom >"$TMP/recording.wav"
cp "$TMP/recording.wav" "$DOCS/1_1.wav"  # a child's recording of book 1

settingsParse() {
  [ -f "$DOCS/jsonDataFile.json" ] || return 0
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert isinstance(d, dict)' "$DOCS/jsonDataFile.json" \
    2>/dev/null || fail "run $1: the settings file does not parse: $(head -c 200 "$DOCS/jsonDataFile.json")"
}
bookWhole() {
  [ -f "$MARKER" ] || return 0
  while read -r f; do
    cmp -s "$LIB/documents/$f" "$DOCS/$f" || fail "run $1: book 1 counts as installed but $f is missing or differs"
  done <"$TMP/book.list"
}
recordingKept() { cmp -s "$TMP/recording.wav" "$DOCS/1_1.wav" || fail "run $1: the recording was lost or changed"; }

# The app (or unshare, whose kill ends the app with it) replaces the shell that runs it,
# so a kill of $! reaches the app itself.
SAME_PID=()
if unshare --pid --fork --mount-proc --kill-child true 2>/dev/null; then SAME_PID=(unshare --pid --fork --mount-proc --kill-child); fi
runApp() {
  TMPDIR="$TMP/apptmp" exec "${SAME_PID[@]}" "$BIN" --headless --server "$ADDRESS" --documents "$DOCS" --steps "$1" \
    >"$TMP/out.txt" 2>&1
}

for run in $(seq 1 "$RUNS"); do
  # Each run starts from what the last kill left, made worse at random: the
  # settings file gone (defaults written again), or also a book's marker gone
  # (the whole library downloaded and installed over the old one).
  case $((RANDOM % 3)) in
    0) rm -f "$DOCS/jsonDataFile.json" ;;
    1) rm -f "$DOCS/jsonDataFile.json" "$MARKER" ;;
    *) ;;
  esac
  runApp "wait 20000" &
  APP=$!
  sleep "0.$(printf '%03d' $((RANDOM % 600)))"
  kill -9 "$APP" 2>/dev/null || true
  wait "$APP" 2>/dev/null || true
  APP=""
  # unshare's end sends the app its kill: it is gone once the documents folder's lock is free.
  if [ ${#SAME_PID[@]} -gt 0 ]; then
    flock -w 60 "$DOCS/.instance.lock" true || fail "run $run: the killed app still holds the documents folder"
  fi
  settingsParse "$run"
  bookWhole "$run"
  recordingKept "$run"
done

# A last run to the end: it tidies what the kills left and completes the install.
rm -f "$DOCS/jsonDataFile.json" "$MARKER"
(runApp "wait 20000; quit") || fail "the last run failed"
settingsParse last
bookWhole last
recordingKept last
python3 -c 'import json,sys; assert json.load(open(sys.argv[1]))["dataDownloaded"] == 1' "$DOCS/jsonDataFile.json" \
  || fail "the last run did not finish the install"
LEFT="$(find "$DOCS" \( -name '*.tmp[0-9]*' -o -name '.install_*' -o -name '*.unz' -o -name '*.unz.old' \) -print)"
[ -z "$LEFT" ] || fail "temp files left: $LEFT"
# What the kills left in the temporary folder (their downloads) went at the next starts.
LEFT="$(ls -A "$TMP/apptmp")"
[ -z "$LEFT" ] || fail "left in the temporary folder: $LEFT"
while read -r f; do
  cmp -s "$LIB/documents/$f" "$DOCS/$f" || fail "content lost: $f"
done <"$TMP/all.list"
echo "crash_safety : $RUNS kills${SAME_PID:+, each launch as pid 1}; settings parse, no temp file left, content and recording whole"
