#!/usr/bin/env bash
# The app downloads a small library from a content server on 127.0.0.1, then a
# reader swipes from book 1's opening page to its back cover and back again.
set -euo pipefail
BIN="$1"
SRC="$2"
TMP="$(mktemp -d)"
SERVER=""
trap '[ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null; rm -rf "$TMP"' EXIT
"$SRC/tools/make-library" "$TMP/lib" --books 1 >/dev/null
. "$SRC/tests/scripts/support/serve_library.bash"
serve_library "$TMP/lib" || { echo "book_swipe : the content server did not start"; exit 1; }

# 17 swipes forward (page 2 to 19) above the reading-mode choices of page 4, which take
# the touches that start on them, then 17 back (19 to 2) below the retell page's first picture.
STEPS="wait 15000; alert 1; page 2; wait 1000"
for _ in $(seq 1 17); do STEPS="$STEPS; drag 1000 200 300 200 200; wait 1000"; done
STEPS="$STEPS; shot $TMP/back_cover.png; dump $TMP/back_cover.txt"
for _ in $(seq 1 17); do STEPS="$STEPS; drag 300 400 1000 400 200; wait 1000"; done
STEPS="$STEPS; dump $TMP/opening.txt"
"$BIN" --headless --server "$ADDRESS" --documents "$TMP/docs" --steps "$STEPS" >"$TMP/out.txt" 2>&1 || {
  tail -40 "$TMP/out.txt"
  exit 1
}
fail() { echo "book_swipe : $1"; tail -40 "$TMP/out.txt"; exit 1; }
grep -q "Hollowmere / Book is ready." "$TMP/out.txt" || fail "no ready alert"
grep -q "scene page_19 group" "$TMP/back_cover.txt" || fail "the forward swipes did not reach the back cover (page 19)"
grep -q "file=p19_pagein.png" "$TMP/back_cover.txt" || fail "the back cover shows no picture"
grep -q "scene page_2 group" "$TMP/opening.txt" || fail "the backward swipes did not return to the opening page (page 2)"
# Every page of the book was shown on the way, in order, both ways.
SHOWN="$(grep -o 'code _ [0-9]* is loaded' "$TMP/out.txt" | grep -o '[0-9][0-9]*' | tr '\n' ' ')"
WANT="1 $(seq -s ' ' 2 19) $(seq -s ' ' 18 -1 2) "
[ "$SHOWN" = "$WANT" ] || fail "pages shown: $SHOWN; wanted: $WANT"
echo "book_swipe : book 1 read forward to page 19 and back to page 2"
