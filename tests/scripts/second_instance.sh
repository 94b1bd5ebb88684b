#!/usr/bin/env bash
# A second app on the same documents folder is refused with a line and a non-zero
# exit while the first goes on; once the first is gone the folder is free again.
set -euo pipefail
BIN="$1"
TMP="$(mktemp -d)"
FIRST=""
cleanup() {
  if [ -n "$FIRST" ]; then kill -9 "$FIRST" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "second_instance : $*" >&2; exit 1; }
DOCS="$TMP/docs"
mkdir -p "$DOCS"
# A later run (content counted as installed): the home page, where the app stays.
echo 1 >"$DOCS/startJsonCheck.txt"
echo '{"page_1":"","dataDownloaded":1}' >"$DOCS/jsonDataFile.json"
source "$(dirname "$0")/support/first_content.bash"
first_content "$DOCS"
# The first runs on (a long wait on the virtual clock) until killed.
"$BIN" --headless --documents "$DOCS" --steps "wait 100000000" >"$TMP/first.txt" 2>&1 &
FIRST=$!
for _ in $(seq 1 200); do
  grep -q "code _ 1 is loaded" "$TMP/first.txt" 2>/dev/null && break
  sleep 0.05
done
grep -q "code _ 1 is loaded" "$TMP/first.txt" || fail "the first did not start: $(cat "$TMP/first.txt")"
set +e
"$BIN" --headless --documents "$DOCS" --steps "wait 100; quit" >"$TMP/second.txt" 2>&1
rc=$?
set -e
[ "$rc" -ne 0 ] || fail "the second exited 0"
grep -q "^fablorin : another instance of the app is using the documents folder $DOCS: this one ends$" "$TMP/second.txt" \
  || fail "no line says why: $(cat "$TMP/second.txt")"
grep -q "is loaded" "$TMP/second.txt" && fail "the second started anyway"
kill -0 "$FIRST" 2>/dev/null || fail "the first did not keep going"
# Another folder is free meanwhile, and this one once the first is gone.
"$BIN" --headless --documents "$TMP/other" --steps "wait 100; quit" >"$TMP/other.txt" 2>&1 || fail "another folder was refused"
kill -9 "$FIRST"
wait "$FIRST" 2>/dev/null || true
FIRST=""
"$BIN" --headless --documents "$DOCS" --steps "wait 100; quit" >"$TMP/third.txt" 2>&1 || fail "the folder stayed locked"
echo "second_instance : the second exited $rc with its line; the first went on"
