#!/usr/bin/env bash
# Settings that say installed over a folder whose home picture is gone: the start fetches the
# whole content again. When that fails (a port that refuses connections, a server error, no
# room for a second unpack on a small tmpfs) the reader is told and the home page comes with
# what is there, at every start, `dataDownloaded` staying 1 and the settings and a take byte
# for byte; with the server back, the next start installs it. The home music gone fetches
# nothing, and an archive without it installs once and is not fetched again (offline too).
# A true first launch that cannot fetch still ends, as before. Where setfacl can give the
# documents folder's parent a default ACL that lets others write, nothing the installs made is
# writable by others.
# Run as: bash refetch.sh <fablorin binary> <source dir>
set -euo pipefail
BIN="$1"
SRC="$(cd "$2" && pwd)"
TMP="$(mktemp -d)"
SERVERS=()
cleanup() {
  for p in "${SERVERS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "refetch : $*" >&2; [ -f "$TMP/out.txt" ] && tail -20 "$TMP/out.txt" >&2; exit 1; }

LIB="$TMP/lib"
"$SRC/tools/make-library" "$LIB" --books 1 >/dev/null || fail "make-library failed"
. "$SRC/tests/scripts/support/serve_library.bash"
# serve LIB: a content server of its own for LIB; its address in ADDRESS.
serve() {
  serve_library "$1" || fail "the content server of $1 did not start"
  SERVERS+=("$SERVER")
}
serve "$LIB"
LIB_ADDRESS="$ADDRESS"
REFUSED="http://127.0.0.1:$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')/"
export TMPDIR="$TMP/apptmp"
mkdir -p "$TMPDIR"

# app DOCS SERVER STEPS: one headless start; its output in $TMP/out.txt, its exit code in CODE.
app() {
  CODE=0
  "$BIN" --headless --documents "$1" --server "$2" --steps "$3" >"$TMP/out.txt" 2>&1 || CODE=$?
}
HOME_PAGE="wait-log 600000 code _ 1 is loaded; wait 500; flush; quit"
READY="wait-log 600000 Book is ready; alert 1; wait 500; flush; quit"
# install DOCS [SERVER]: a first launch (which makes DOCS), then a take and settings of the
# reader's own, kept aside.
install() {
  rm -rf "$1"
  app "$1" "${2:-$LIB_ADDRESS}" "$READY"
  [ "$CODE" = 0 ] || fail "the first launch on $1 ended with $CODE"
  head -c 48000 /dev/urandom >"$1/1_1.wav"
  python3 - "$1/jsonDataFile.json" <<'PY'
import json, sys
path = sys.argv[1]
settings = json.load(open(path))
settings["text"] = "ko"
settings["rec_1"] = [1]
open(path, "w").write(json.dumps(settings, separators=(",", ":")))
PY
  cp "$1/jsonDataFile.json" "$TMP/settings.before"
  cp "$1/1_1.wav" "$TMP/take.before"
}
kept() {
  cmp -s "$1/jsonDataFile.json" "$TMP/settings.before" || fail "$2: the settings changed: $(cat "$1/jsonDataFile.json")"
  cmp -s "$1/1_1.wav" "$TMP/take.before" || fail "$2: the take changed"
}
said() { grep -qF "$1" "$TMP/out.txt" || fail "$2: no line \"$1\""; }
unsaid() { if grep -qF "$1" "$TMP/out.txt"; then fail "$2: a line \"$1\""; fi; }
GONE="check_dataIn : the settings say installed but the content is gone (images/p1_pagein.png); fetching it again"
GO_ON="the content could not be fetched again; going on with what is here (the next start tries again)"

mkdir -p "$TMP/acl"
ACL=0
if command -v setfacl >/dev/null && setfacl -d -m o::rwx,g::rwx,m::rwx "$TMP/acl" 2>/dev/null; then ACL=1; fi
DOCS="$TMP/acl/docs"
install "$DOCS"
# The home picture gone and no server reachable: the same at every start, then fetched.
rm "$DOCS/images/p1_pagein.png"
for start in 1 2 3; do
  app "$DOCS" "$REFUSED" "$HOME_PAGE"
  [ "$CODE" = 0 ] || fail "offline start $start ended with $CODE"
  said "$GONE" "offline start $start"
  said "Not founded Wi-Fi connection." "offline start $start"
  said "downloadData : $GO_ON" "offline start $start"
  kept "$DOCS" "offline start $start"
  [ -f "$DOCS/effect/qm_r_b01/p3_en_1.mp3" ] || fail "offline start $start: the book is no longer installed"
done
app "$DOCS" "$LIB_ADDRESS" "$READY"
[ "$CODE" = 0 ] || fail "the start with the server back ended with $CODE"
said "$GONE" "the server back"
cmp -s "$DOCS/images/p1_pagein.png" "$LIB/documents/images/p1_pagein.png" || fail "the home picture did not come back"
kept "$DOCS" "the server back"
if [ "$ACL" = 1 ]; then
  OPEN="$(find "$DOCS" -perm /022 ! -name 1_1.wav -print)"  # the take is the script's own
  [ -z "$OPEN" ] || fail "made writable by others under a default ACL: $OPEN"
fi

# A server error: told, and on to the home page.
ERRLIB="$TMP/errlib"
mkdir -p "$ERRLIB/QM/split/qm_r_all"
head -c 1000 /dev/urandom >"$ERRLIB/QM/split/qm_r_all/qm_r_all_data.zip"  # no archive: refused
serve "$ERRLIB"
rm "$DOCS/images/p1_pagein.png"
app "$DOCS" "$ADDRESS" "$HOME_PAGE"
[ "$CODE" = 0 ] || fail "the start on a broken archive ended with $CODE"
said "There is a problem with the server." "a broken archive"
said "downloadData : $GO_ON" "a broken archive"
kept "$DOCS" "a broken archive"

# The home music gone: a line where it plays, nothing fetched, offline too.
cp "$LIB/documents/images/p1_pagein.png" "$DOCS/images/"
rm "$DOCS/effect/backgroundMusic_main.mp3"
for start in 1 2; do
  app "$DOCS" "$REFUSED" "$HOME_PAGE"
  [ "$CODE" = 0 ] || fail "start $start without the music ended with $CODE"
  unsaid "check_dataIn" "start $start without the music"
  said "backgroundMusic_main.mp3" "start $start without the music"
  kept "$DOCS" "start $start without the music"
done

# An archive without the home music installs, and is not fetched again at the next starts.
NOMUSIC="$TMP/nomusic"
cp -r "$LIB" "$NOMUSIC"
zip -q -d "$NOMUSIC/QM/split/qm_r_all/qm_r_all_data.zip" effect/backgroundMusic_main.mp3
serve "$NOMUSIC"
install "$TMP/docs-nomusic" "$ADDRESS"
[ ! -e "$TMP/docs-nomusic/effect/backgroundMusic_main.mp3" ] || fail "the archive without the music held it"
for start in 1 2; do
  app "$TMP/docs-nomusic" "$REFUSED" "$HOME_PAGE"
  [ "$CODE" = 0 ] || fail "start $start after an install without the music ended with $CODE"
  unsaid "check_dataIn" "start $start after an install without the music"
  kept "$TMP/docs-nomusic" "start $start after an install without the music"
done

# A folder whose settings say installed and which holds no content at all: the home page offline.
mkdir -p "$TMP/empty"
echo 1 >"$TMP/empty/startJsonCheck.txt"
echo '{"page_1":"","dataDownloaded":1}' >"$TMP/empty/jsonDataFile.json"
app "$TMP/empty" "$REFUSED" "$HOME_PAGE"
[ "$CODE" = 0 ] || fail "an empty installed folder offline ended with $CODE"
said "downloadData : $GO_ON" "an empty installed folder"
grep -q '"dataDownloaded":1' "$TMP/empty/jsonDataFile.json" || fail "an empty installed folder: dataDownloaded is not 1"

# A true first launch that cannot fetch ends, as it always has.
mkdir -p "$TMP/first"
app "$TMP/first" "$REFUSED" "wait 10000; quit"
said "Not founded Wi-Fi connection." "a first launch offline"
unsaid "code _ 1 is loaded" "a first launch offline"
unsaid "$GO_ON" "a first launch offline"

# No room for a second unpack: the documents folder on a small tmpfs holds the content, not
# another copy of it. Needs a mount namespace (root, or a user namespace).
mkdir -p "$TMP/small" "$TMP/small-after"
canMount() { "$@" sh -c 'mount -t tmpfs -o size=1m tmpfs "$1"' ns "$TMP/small" 2>/dev/null; }
NS=()
if canMount unshare -m; then NS=(unshare -m); elif canMount unshare -rm; then NS=(unshare -rm); fi
if [ ${#NS[@]} -eq 0 ]; then
  echo "refetch : no mount namespace here: the small tmpfs case is left out"
else
  install "$TMP/docs-full"
  rm "$TMP/docs-full/images/p1_pagein.png"
  SIZE=$(( $(du -sk "$TMP/docs-full" | cut -f1) + 600 ))
  for start in 1 2; do
    CODE=0
    "${NS[@]}" bash -c '
      set -e
      mount -t tmpfs -o size='"$SIZE"'k tmpfs "$1"
      cp -a "$2/." "$1/"
      "$3" --headless --documents "$1" --server "$4" --steps "$5" >"$6" 2>&1 || echo "$?" >"$6.code"
      rm -rf "$7"; mkdir -p "$7"; cp -a "$1/." "$7/"
    ' ns "$TMP/small" "$TMP/docs-full" "$BIN" "$LIB_ADDRESS" "$HOME_PAGE" "$TMP/out.txt" "$TMP/small-after" \
      || fail "the tmpfs could not be mounted"
    [ ! -e "$TMP/out.txt.code" ] || fail "start $start on a full tmpfs ended with $(cat "$TMP/out.txt.code")"
    said "$GONE" "start $start on a full tmpfs"
    said "There is not enough storage space." "start $start on a full tmpfs"
    said "downloadData : $GO_ON" "start $start on a full tmpfs"
    kept "$TMP/small-after" "start $start on a full tmpfs"
    [ -f "$TMP/small-after/effect/qm_r_b01/p3_en_1.mp3" ] || fail "start $start on a full tmpfs: the book went"
  done
fi
echo "refetch : a refetch that fails goes on to the home page; the music gone fetches nothing"
