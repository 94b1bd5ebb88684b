# Sourced by the scripts that kill the app around its recordings, once they have set
# NAME (their name in failure lines), BIN and SRC: a temporary folder TMP removed at
# exit (with the app APP killed if it still runs), fail, book 2's documents DOCS, and
# the steps the runs share.
TMP="$(mktemp -d)"
APP=""
cleanup() {
  if [ -n "$APP" ]; then kill -9 "$APP" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "$NAME : $*" >&2; [ -f "$TMP/out.txt" ] && tail -20 "$TMP/out.txt" >&2; exit 1; }

. "$SRC/tests/scripts/support/book2_documents.bash"

# Book 2's page 23 with its recording panel open (the toggle at 1208, 162).
OPEN_PANEL="wait 2000; page 23; wait 1500; tap 1208 162; wait 400"
# The add button stands under the last recording (y 239 + 76 x count).
add() { echo "tap 1208 $((239 + 76 * $1))"; }
# A last run to the end opens the book and quits.
last_run() {
  "$BIN" --headless --documents "$DOCS" --steps "wait 2000; page 23; wait 500; quit" >"$TMP/out.txt" 2>&1 \
    || fail "the last run failed"
}
