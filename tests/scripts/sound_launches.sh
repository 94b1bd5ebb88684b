#!/usr/bin/env bash
# Launches the window build (in a virtual X display, dummy audio driver) on book 1
# installed, again and again: each run opens the book, picks "read to me" and reads
# on. Every clip of every launch must decode; one "cannot decode" line fails the run.
# Run as: bash sound_launches.sh <fablorin binary> <source dir> [LAUNCHES]
#   LAUNCHES (or the environment's LAUNCHES): 50 by default.
set -euo pipefail
BIN="$1"
SRC="$2"
LAUNCHES="${3:-${LAUNCHES:-50}}"
if ! command -v xvfb-run >/dev/null; then
  echo "sound_launches : skipped (no xvfb-run)"
  exit 0
fi
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
"$SRC/tools/make-library" "$TMP/lib" --books 1 >/dev/null
DOCS="$TMP/docs"
cp -r "$TMP/lib/documents" "$DOCS"
echo 1 >"$DOCS/startJsonCheck.txt"
echo '{"page_1":"","dataDownloaded":1}' >"$DOCS/jsonDataFile.json"
fail() { echo "sound_launches : launch $1: $2" >&2; tail -30 "$TMP/out.txt" >&2; exit 1; }

# Page 4 holds the reading-mode choices; "read to me" (941, 486) goes on to page 5 and reads.
STEPS="wait 1500; page 4; wait 1000; tap 941 486; wait 3000; wait-decodes; dump-audio $TMP/audio.txt; wait 20000; wait-decodes; quit"
TOTAL=0
for run in $(seq 1 "$LAUNCHES"); do
  rm -f "$TMP/audio.txt"
  SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" \
    "$BIN" --documents "$DOCS" --steps "$STEPS" >"$TMP/out.txt" 2>&1 || fail "$run" "the app failed"
  if grep -E "cannot decode|gave up decoding|DECODER FAULT|decoder does not work|no audio|falling back to headless" \
      "$TMP/out.txt" >&2; then
    fail "$run" "a clip did not decode"
  fi
  grep -q "code _ 5 is loaded" "$TMP/out.txt" || fail "$run" "read to me did not go on to page 5"
  grep -q "^channel 15 file=effect/qm_r_b01/p4_en_" "$TMP/audio.txt" || fail "$run" "no narration plays"
  LAST="$(grep "^wait-decodes : " "$TMP/out.txt" | tail -1)"
  [[ "$LAST" =~ ^wait-decodes\ :\ ([0-9]+)\ clips\ decoded,\ 0\ failed$ ]] || fail "$run" "decodes: $LAST"
  [ "${BASH_REMATCH[1]}" -ge 3 ] || fail "$run" "only ${BASH_REMATCH[1]} clips decoded"
  TOTAL=$((TOTAL + BASH_REMATCH[1]))
done
echo "sound_launches : $LAUNCHES launches, $TOTAL clips decoded, none failed"
