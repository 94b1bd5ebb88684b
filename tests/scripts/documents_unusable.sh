#!/usr/bin/env bash
# A documents folder the app cannot use (its lock file cannot be opened: here a
# folder in its place, and a read-only mount where this machine allows one) ends
# the app with code 3: headless with a printed line, in a window with an alert
# that says why, closed by its OK. Nothing is written into the folder.
set -euo pipefail
BIN="$1"
TMP="$(mktemp -d)"
MOUNTED=""
cleanup() {
  if [ -n "$MOUNTED" ]; then umount "$MOUNTED" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "documents_unusable : $*" >&2; exit 1; }

# Runs the app on $1 with the rest as flags; prints its exit code.
run() {
  local docs="$1"; shift
  set +e
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$BIN" --documents "$docs" "$@" >"$TMP/out.txt" 2>&1
  echo $?
  set -e
}

check() {
  local docs="$1" reason="$2"
  local rc
  rc="$(run "$docs" --headless)"
  [ "$rc" = 3 ] || fail "headless on $docs exited $rc: $(cat "$TMP/out.txt")"
  grep -q "^fablorin : .*$reason: this one ends$" "$TMP/out.txt" || fail "no line says why: $(cat "$TMP/out.txt")"
  rc="$(run "$docs" --steps "wait 300; dump $TMP/tree.txt; alert 1")"
  [ "$rc" = 3 ] || fail "the window on $docs exited $rc: $(cat "$TMP/out.txt")"
  grep -q 'text name=alertTitle .*text="Fablorin cannot start"' "$TMP/tree.txt" || fail "no alert in the window"
  grep -q "text name=alertMessage .*$reason" "$TMP/tree.txt" || fail "the alert does not say why"
  grep -q "is loaded" "$TMP/out.txt" && fail "the app started anyway"
  [ -z "$(ls -A "$docs" | grep -v '^\.instance\.lock$' || true)" ] || fail "something was written into $docs: $(ls -A "$docs")"
}

mkdir -p "$TMP/blocked/.instance.lock"
check "$TMP/blocked" "Is a directory"

mkdir -p "$TMP/ro"
if mount --bind "$TMP/ro" "$TMP/ro" 2>/dev/null; then
  MOUNTED="$TMP/ro"
  if mount -o remount,ro,bind "$TMP/ro" 2>/dev/null; then
    check "$TMP/ro" "Read-only file system"
    echo "documents_unusable : a blocked lock and a read-only folder end with their reason"
    exit 0
  fi
fi
echo "documents_unusable : a blocked lock ends with its reason (no read-only mount here)"
