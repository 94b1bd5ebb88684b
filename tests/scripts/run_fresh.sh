#!/usr/bin/env bash
# scripts/run --fresh empties only a documents folder of the app, an empty folder or a missing
# one. A folder of the checkout (docs) and a home folder are refused with exit code 2 before
# anything is built or made, and nothing in them is removed; a documents folder of the app is
# emptied and the app starts on it.
# Run as: bash run_fresh.sh <fablorin binary> <source dir>
set -euo pipefail
BIN="$1"
SRC="$(cd "$2" && pwd)"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fail() { echo "run_fresh : $*" >&2; exit 1; }

# Every file under a folder with its size, to tell that nothing went.
listing() { (cd "$1" && find . -printf '%p %s\n' | sort); }

# Runs scripts/run from FOLDER with the rest as its arguments; a library that is never made.
run_from() {
  local folder="$1"
  shift
  (cd "$folder" && FABLORIN_SKIP_BUILD=1 FABLORIN_BINARY="$BIN" FABLORIN_LIBRARY="$TMP/no-library" \
    "$SRC/scripts/run" "$@")
}

# Refused: a folder of the checkout, and a home folder holding a file.
HOME_DIR="$TMP/home"
mkdir -p "$HOME_DIR/.config"
echo "keep me" > "$HOME_DIR/notes.txt"
echo "keep me too" > "$HOME_DIR/.config/app.conf"
for target in checkout-docs home; do
  case "$target" in
    checkout-docs) from="$SRC"; folder="$SRC/docs"; args=(--documents docs) ;;
    home) from="$TMP"; folder="$HOME_DIR"; args=(--documents "$HOME_DIR") ;;
  esac
  before="$(listing "$folder")"
  status=0
  HOME="$HOME_DIR" run_from "$from" --fresh "${args[@]}" --headless --steps quit > "$TMP/out.txt" 2>&1 || status=$?
  [ "$status" = 2 ] || { cat "$TMP/out.txt"; fail "$target: exit code $status, not 2"; }
  [ "$(wc -l < "$TMP/out.txt")" = 1 ] || { cat "$TMP/out.txt"; fail "$target: not one line"; }
  grep -q "refused" "$TMP/out.txt" || { cat "$TMP/out.txt"; fail "$target: no refusal"; }
  [ "$(listing "$folder")" = "$before" ] || fail "$target: files were removed or changed"
  [ ! -e "$TMP/no-library" ] || fail "$target: a library was made before the refusal"
done
# The same refusal with the default documents folder of a home whose data folder is not the app's.
mkdir -p "$HOME_DIR/.local/share/fablorin"
echo "not the app's" > "$HOME_DIR/.local/share/fablorin/other.txt"
status=0
env -u XDG_DATA_HOME HOME="$HOME_DIR" bash -c "cd '$TMP' && FABLORIN_SKIP_BUILD=1 FABLORIN_BINARY='$BIN' \
  FABLORIN_LIBRARY='$TMP/no-library' '$SRC/scripts/run' --fresh --headless --steps quit" > "$TMP/out.txt" 2>&1 || status=$?
[ "$status" = 2 ] || { cat "$TMP/out.txt"; fail "default folder: exit code $status, not 2"; }
[ -f "$HOME_DIR/.local/share/fablorin/other.txt" ] || fail "default folder: its file was removed"

# Emptied: a documents folder of the app (it holds the settings file), then the app starts on it.
LIB="$TMP/lib"
mkdir -p "$LIB/QM/split/qm_r_all"
: > "$LIB/QM/split/qm_r_all/qm_r_all_data.zip"
DOCS="$TMP/docs"
mkdir -p "$DOCS/qm_r_b01/images"
echo '{"projectName":"velmora"}' > "$DOCS/jsonDataFile.json"
echo "old" > "$DOCS/qm_r_b01/images/p2_pagein.png"
echo "old" > "$DOCS/.hidden"
(cd "$TMP" && HOME="$HOME_DIR" FABLORIN_SKIP_BUILD=1 FABLORIN_BINARY="$BIN" FABLORIN_LIBRARY=lib \
  "$SRC/scripts/run" --fresh --documents docs --headless --steps "dump $TMP/tree.txt; quit") > "$TMP/out.txt" 2>&1 \
  || { cat "$TMP/out.txt"; fail "the run on the app's documents folder failed"; }
grep -q "starting from an empty documents folder $DOCS" "$TMP/out.txt" || { cat "$TMP/out.txt"; fail "not started afresh"; }
[ -d "$DOCS" ] || fail "the documents folder is gone"
for old in qm_r_b01 .hidden; do [ ! -e "$DOCS/$old" ] || fail "$old was not removed"; done
[ -f "$TMP/tree.txt" ] || fail "the app did not run"
# An empty folder and a missing one are started on too.
mkdir "$TMP/empty"
for d in empty missing; do
  (cd "$TMP" && HOME="$HOME_DIR" FABLORIN_SKIP_BUILD=1 FABLORIN_BINARY="$BIN" FABLORIN_LIBRARY=lib \
    "$SRC/scripts/run" --fresh --documents "$d" --headless --steps quit) > "$TMP/out.txt" 2>&1 \
    || { cat "$TMP/out.txt"; fail "the run on the $d folder failed"; }
  [ -f "$TMP/$d/jsonDataFile.json" ] || fail "the app wrote no settings in the $d folder"
done
echo "run_fresh : ok"
