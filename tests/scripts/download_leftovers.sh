#!/usr/bin/env bash
# The first launch downloads the whole-content archive into a folder of the app's own
# under TMPDIR, named with the process (its pid and start time) and marked as the app's by
# a file in it. A kill during the download leaves that folder; the next start removes it,
# and keeps the folder of another instance that still runs, and every folder it did not
# make: other names, and look-alikes ("fablorin-20261230-backup", "fablorin-1.0-takes", one
# of the very shape with no mark or another's) holding a user's files. A marked folder
# naming a pid that runs, with another start time, is a leftover too. When run as root, the
# same as an ordinary user in /tmp itself.
# Run as: bash download_leftovers.sh <fablorin binary> <source dir>
set -euo pipefail
BIN="$1"
TMP="$(mktemp -d)"
SERVER=""
APP=""
OTHER=""
cleanup() {
  for p in $APP $OTHER $SERVER; do kill -9 "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "download_leftovers : $*" >&2; [ -f "$TMP/out.txt" ] && tail -20 "$TMP/out.txt" >&2; exit 1; }

# A loopback server that sends the first mebibyte of any file and then nothing more.
python3 - >"$TMP/server.txt" <<'PY' &
import http.server, threading
class Stalling(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", str(100 << 20))
        self.end_headers()
        self.wfile.write(b"\0" * (1 << 20))
        self.wfile.flush()
        threading.Event().wait()
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Stalling)
server.daemon_threads = True
print("http://127.0.0.1:%d/" % server.server_port, flush=True)
server.serve_forever()
PY
SERVER=$!
ADDRESS=""
for _ in $(seq 1 100); do
  ADDRESS="$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$TMP/server.txt" || true)"
  [ -n "$ADDRESS" ] && break
  sleep 0.1
done
[ -n "$ADDRESS" ] || fail "the server did not start"

export TMPDIR="$TMP/apptmp"
mkdir -p "$TMPDIR"
# Starts the app on documents folder $1 with a download to do; sets STARTED to its pid.
start() {
  mkdir -p "$TMP/$1"
  "$BIN" --headless --server "$ADDRESS" --documents "$TMP/$1" --steps "wait 100000000" >"$TMP/$1.txt" 2>&1 &
  STARTED=$!
}
# The folder of the app with pid $1 once a download has bytes in it.
downloading() {
  for _ in $(seq 1 600); do
    for d in "$TMPDIR"/fablorin-"$1".*; do
      [ -d "$d" ] && [ -n "$(find "$d" -type f -size +0 -print -quit)" ] && { echo "$d"; return 0; }
    done
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# Another instance runs all along (it started first: a start clears what is left).
start live
OTHER=$STARTED
LIVE="$(downloading "$OTHER")" || fail "the other instance never downloaded"
start killed
APP=$STARTED
KILLED="$(downloading "$APP")" || fail "the app to kill never downloaded"
kill -9 "$APP"
wait "$APP" 2>/dev/null || true
APP=""
[ -d "$KILLED" ] || fail "the kill left no folder"
INIT_START="$(python3 -c 'print(open("/proc/1/stat").read().rsplit(")", 1)[1].split()[19])')"
REUSED="$TMPDIR/fablorin-1.$((INIT_START + 1))-AbC123"
UNKNOWN="$TMPDIR/fablorin-AbC123"
mkdir -p "$REUSED" "$UNKNOWN"
head -c 1000 /dev/zero >"$REUSED/qm_r_all_data.zip"
printf 'fablorin 1.%s\n' "$((INIT_START + 1))" >"$REUSED/.run"

# Folders of the user's own that look like the app's, each holding a take: they stay as they are.
# lookalikes ROOT NAME...: makes them under ROOT (the last with another run's mark in it).
lookalikes() {
  local root="$1"
  shift
  for d in "$@"; do
    mkdir -p "$root/$d"
    head -c 4000 /dev/urandom >"$root/$d/1_1.wav"
  done
  printf 'fablorin 7.8\n' >"$root/${*: -1}/.run"
}
# sums ROOT NAME...: the files of those folders with their checksums.
sums() {
  local root="$1"
  shift
  (cd "$root" && find "$@" -type f -exec sha1sum {} + | sort)
}
LOOKALIKES=(fablorin-20261230-backup fablorin-1.0-takes fablorin-2.3-old fablorin-1.0-backup fablorin-7.7-Backup)
lookalikes "$TMPDIR" "${LOOKALIKES[@]}"
BEFORE="$(sums "$TMPDIR" "${LOOKALIKES[@]}")"

"$BIN" --headless --server "$ADDRESS" --documents "$TMP/third" --steps "quit" >"$TMP/out.txt" 2>&1 || fail "the third start failed"
[ ! -e "$KILLED" ] || fail "the killed download's folder is left: $(ls -la "$KILLED")"
[ ! -e "$REUSED" ] || fail "the folder of a pid that now runs another program is left"
grep -qF "removed $KILLED, left by a run that was cut short" "$TMP/out.txt" || fail "no line for the removed folder"
[ -d "$LIVE" ] || fail "the folder of an instance that runs was removed"
[ -d "$UNKNOWN" ] || fail "a folder of another name was removed"
[ "$(sums "$TMPDIR" "${LOOKALIKES[@]}")" = "$BEFORE" ] || fail "a look-alike folder was touched"
kill -0 "$OTHER" || fail "the other instance ended"
LEFT="$(find "$TMPDIR" -mindepth 1 -maxdepth 1 ! -path "$LIVE" ! -path "$UNKNOWN" -print | grep -vFf <(printf '/%s\n' "${LOOKALIKES[@]}") || true)"
[ -z "$LEFT" ] || fail "left in TMPDIR: $LEFT"

# As an ordinary user, in /tmp itself (TMPDIR unset): a killed run's folder goes, the user's
# look-alikes (named apart from other runs' with this script's pid) stay.
AS_USER=(setpriv --reuid=nobody --regid="$(id -g nobody 2>/dev/null || echo 65534)" --clear-groups env -u TMPDIR HOME=/nonexistent)
if [ "$(id -u)" != 0 ] || ! id nobody >/dev/null 2>&1 || ! "${AS_USER[@]}" "$BIN" --help >/dev/null 2>&1; then
  echo "download_leftovers : not root, or the ordinary user cannot run $BIN: the /tmp case is left out"
else
  USER_LOOKALIKES=("fablorin-2026$$-backup" "fablorin-1.$$-takes" "fablorin-2.$$-old" "fablorin-3.$$-Backup")
  trap 'for d in "${USER_LOOKALIKES[@]}"; do rm -rf "/tmp/$d"; done; cleanup' EXIT
  mkdir -p "$TMP/user"
  chown nobody "$TMP/user"
  chmod 755 "$TMP"
  "${AS_USER[@]}" "$BIN" --headless --server "$ADDRESS" --documents "$TMP/user/docs" --steps "wait 100000000" \
    >"$TMP/user.txt" 2>&1 &
  APP=$!
  USER_KILLED=""
  for _ in $(seq 1 600); do
    for d in /tmp/fablorin-"$APP".*; do
      if [ -d "$d" ] && [ -n "$(find "$d" -type f -size +0 ! -name .run -print -quit 2>/dev/null)" ]; then USER_KILLED="$d"; fi
    done
    [ -n "$USER_KILLED" ] && break
    sleep 0.05
  done
  [ -n "$USER_KILLED" ] || fail "the ordinary user's app never downloaded into /tmp"
  kill -9 "$APP"
  wait "$APP" 2>/dev/null || true
  APP=""
  lookalikes /tmp "${USER_LOOKALIKES[@]}"
  for d in "${USER_LOOKALIKES[@]}"; do chown -R nobody "/tmp/$d"; done
  BEFORE="$(sums /tmp "${USER_LOOKALIKES[@]}")"
  "${AS_USER[@]}" "$BIN" --headless --server "$ADDRESS" --documents "$TMP/user/docs" --steps "quit" >"$TMP/out.txt" 2>&1 ||
    fail "the ordinary user's next start failed"
  [ ! -e "$USER_KILLED" ] || fail "the ordinary user's killed download's folder is left in /tmp"
  grep -qF "removed $USER_KILLED, left by a run that was cut short" "$TMP/out.txt" || fail "no line for the user's removed folder"
  [ "$(sums /tmp "${USER_LOOKALIKES[@]}")" = "$BEFORE" ] || fail "a look-alike folder of the user's in /tmp was touched"
fi
echo "download_leftovers : a killed download's folder went at the next start; a running instance's and the look-alikes stayed"
