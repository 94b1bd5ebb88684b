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
# How many recordings of book 2 the next start lists: those of the settings, a whole file
# whose note says it landed unlisted, and a recording a kill cut short with sound in its
# temp (the start completes and lists it).
nextListed() {
  python3 - "$DOCS" <<'PY'
import glob, json, os, sys
docs = sys.argv[1]
e = json.load(open(os.path.join(docs, "jsonDataFile.json"))).get("record_data", [0, 0])[1]
listed = set(e["orderSet"][: e["howMany"]]) if e else set()
count = len(listed)
for n in range(1, 6):
    note = os.path.join(docs, "2_%d.wav.note" % n)
    wav = os.path.join(docs, "2_%d.wav" % n)
    if n in listed:
        continue
    if os.path.isfile(note) and os.path.isfile(wav) and open(note).read().startswith("page "):
        count += 1
    elif not os.path.exists(wav) and any(os.path.getsize(t) > 44 + 1 for t in glob.glob(wav + ".rec*")):
        count += 1
print(min(count, 5))
PY
}
