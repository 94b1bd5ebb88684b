#!/usr/bin/env bash
# The binary's "--narration box": book 4's third page (page 54) reads its one page clip
# by the cue times on the preloader's channel, sentence 2 lit at its cue; without the
# flag the page has no page clip and the sentence player stays quiet on it.
set -euo pipefail
BIN="$1"
SRC="$2"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "narration_box : $1"; tail -30 "$TMP/out.txt" 2>/dev/null; exit 1; }
"$SRC/tools/make-library" "$TMP/lib" --books 4 >/dev/null || fail "make-library failed"
# the table's "ch" rows are its "en" rows; the checker refuses a table whose rows differ
"$SRC/tools/check-library" "$TMP/lib" --books 4 >"$TMP/check.txt" || { cat "$TMP/check.txt"; fail "check-library found faults"; }
BAD="$TMP/bad"
cp -r "$TMP/lib/documents" "$BAD"
/usr/bin/python3 - "$BAD/text_data/qm_r_b04/cueTimes.json" <<'EOF'
import json, sys
p = sys.argv[1]
d = json.load(open(p, encoding="utf-8"))
if d["ch"] != d["en"]:
    sys.exit("narration_box : the ch rows are not the en rows")
d["ch"][1] = [0, 896]
d["ko"][0] = d["ko"][0][:-1]
json.dump(d, open(p, "w", encoding="utf-8"))
EOF
if "$SRC/tools/check-library" "$BAD" --books 4 >"$TMP/check.txt"; then fail "check-library passed a ch row that differs"; fi
grep -q "cueTimes.json ch page 4 : the row is not the en row" "$TMP/check.txt" || { cat "$TMP/check.txt"; fail "a ch row that differs not reported"; }
grep -q "cueTimes.json ko page 3 : 3 cues for 3 sentences" "$TMP/check.txt" || { cat "$TMP/check.txt"; fail "a short row not reported"; }
[ "$(grep -c ' : .* : ' "$TMP/check.txt")" -eq 2 ] || { cat "$TMP/check.txt"; fail "faults beyond the two made"; }
for run in box plain; do
  DOCS="$TMP/docs_$run"
  cp -r "$TMP/lib/documents" "$DOCS"
  echo '{"page_1":"","dataDownloaded":1,"text":"en","voice":"en"}' >"$DOCS/jsonDataFile.json"
  printf 1 >"$DOCS/startJsonCheck.txt"
  FLAGS=()
  [ "$run" = box ] && FLAGS=(--narration box)
  "$BIN" --headless "${FLAGS[@]}" --documents "$DOCS" \
    --steps "wait 2000; page 54; wait 4200; dump-audio $TMP/audio_$run.txt; dump $TMP/tree_$run.txt" \
    >"$TMP/out.txt" 2>&1 || fail "the $run run failed"
done
grep -Eq "^channel [0-9]+ file=effect/qm_r_b04/p3_en.mp3 playing" "$TMP/audio_box.txt" || fail "no page clip plays with --narration box"
CHANNEL="$(grep -Eo "^channel [0-9]+ file=effect/qm_r_b04/p3_en.mp3" "$TMP/audio_box.txt" | grep -Eo '^channel [0-9]+' | grep -Eo '[0-9]+')"
case "$CHANNEL" in 1|2|3|4|15|16|22|23|24|25) fail "the page clip plays on reserved channel $CHANNEL" ;; esac
grep -q "name=text_2_en .*color=1,0,1,1" "$TMP/tree_box.txt" || fail "sentence 2 is not lit at its cue"
grep -q "p3_en.mp3" "$TMP/audio_plain.txt" && fail "a page clip plays without --narration box"
echo "narration_box : page 54 reads its page clip on channel $CHANNEL with --narration box, and none without"
