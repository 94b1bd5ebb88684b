#!/usr/bin/env bash
# The demo build as scripts/run starts it: its resources made by make-library --demo
# (book 6 whole, checked against the content format, and the controls and sounds), then
# the app headless from an empty documents folder and no server: page 82 shows, the
# book-opening cover is open by 1300 ms, every page of the book enters with every picture
# and clip in place, nothing is downloaded and the documents folder holds the settings alone.
# Run as: bash demo.sh <fablorin binary> <source dir>
set -euo pipefail
BIN="$1"
SRC="$2"
TMP="$(mktemp -d)"
trap '[ -n "${KEEP_TMP:-}" ] || rm -rf "$TMP"' EXIT
fail() { echo "demo : $*" >&2; exit 1; }

LIB="$TMP/lib"
"$SRC/tools/make-library" "$LIB" --books 6 --demo > "$TMP/make.log" || { cat "$TMP/make.log"; fail "make-library failed"; }
DEMO="$LIB/demo"
"$SRC/tools/check-library" "$DEMO" --books 6 > "$TMP/check.log" || { cat "$TMP/check.log"; fail "the demo's book 6 is not whole"; }
for f in effect/pageTurn.mp3 effect/ui_open.mp3 effect/alertShow.mp3 effect/backgroundMusic_main.mp3 \
         imgAdd/mask.png imgAdd/shadow_reverse.png imgAdd/mainUI/scroll_line_ball.png \
         imgAdd/mainUI/pop_back.png text/insertTextSet.json images/p97_pagein.png; do
  [ -f "$DEMO/$f" ] || fail "the demo's resources lack $f"
done
# Every image of the demo overlay's layer, from the resources.
for f in main/away.png autoRead_1.png autoRead_2.png autoRead_3_arrow.png autoRead_close.png \
         tale_transition_1.png tale_transition_2.png tale_transition_3.png main/lan_vn.png main/push_vn.png \
         mainUI/bar.png mainUI/btn_exit.png mainUI/btn_list.png mainUI/btn_init.png mainUI/btn_rec.png \
         mainUI/btn_effect.png mainUI/btn_voice.png mainUI/btn_text.png mainUI/lan_ch.png mainUI/lan_en.png \
         mainUI/lan_ko.png mainUI/push_ch.png mainUI/push_ko.png mainUI/push_en.png mainUI/btn_code.png \
         mainUI/readStyle_1.png mainUI/readStyle_2.png mainUI/readStyle_3.png; do
  [ -f "$DEMO/imgAdd/$f" ] || fail "the demo's resources lack imgAdd/$f"
done
[ -d "$DEMO/effect/qm_r_b06" ] || fail "no narration folder of book 6"
if ls "$DEMO/effect" | grep -q '^qm_r_b0[^6]'; then fail "the demo carries another book"; fi

# A second run has nothing to copy.
"$SRC/tools/make-library" "$LIB" --books 6 --demo > "$TMP/make2.log"
grep -q "demo resources: [0-9]* files (0 copied, 0 removed)" "$TMP/make2.log" || { cat "$TMP/make2.log"; fail "the second run copied again"; }

STEPS="wait 1300; dump $TMP/cover.txt"
for page in $(seq 83 98); do STEPS="$STEPS; page $page; wait 700"; done
STEPS="$STEPS; dump $TMP/last.txt; quit"
FABLORIN_SKIP_BUILD=1 FABLORIN_BINARY="$BIN" FABLORIN_DEMO_LIBRARY="$LIB" \
  "$SRC/scripts/run" --demo --fresh --documents "$TMP/docs" --headless --steps "$STEPS" > "$TMP/run.log" 2>&1 \
  || { tail -n 40 "$TMP/run.log"; fail "the demo run failed"; }

grep -q "^code _ 82 is loaded" "$TMP/run.log" || fail "page 82 was not shown"
grep -q "^code _ 98 is loaded" "$TMP/run.log" || fail "page 98 was not shown"
for bad in "image : missing" "not built yet" "a wiring error" "no such file" "no such clip" "no clip " \
           "downloadData" "no content server"; do
  if grep -q "$bad" "$TMP/run.log"; then grep "$bad" "$TMP/run.log" | head -n 5; fail "the run printed \"$bad\""; fi
done
[ "$(ls "$TMP/docs" | sort | tr '\n' ' ')" = "jsonDataFile.json startJsonCheck.txt " ] \
  || fail "the documents folder holds $(ls "$TMP/docs")"
# The cover's white back has faded out by 1300 ms.
grep "name=shalve_back " "$TMP/cover.txt" | grep -q " a=0 " || { grep shalve_back "$TMP/cover.txt"; fail "shalve_back is not at alpha 0 at 1300 ms"; }
# The away button never shows.
for d in cover last; do
  grep "name=away " "$TMP/$d.txt" | grep -q " hidden" || { grep "name=away " "$TMP/$d.txt"; fail "the away button shows"; }
done
echo "demo : ok"
