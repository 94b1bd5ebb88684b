#!/usr/bin/env bash
# The binary's real start-up, headless: first run, a later run, and bad flags.
set -euo pipefail
bin="$1"
docs="$(mktemp -d)"
trap 'rm -rf "$docs"' EXIT
fail() { echo "startup.sh: $*" >&2; exit 1; }

out="$("$bin" --headless --documents "$docs" --locale ko --steps "wait 100; dump $docs/tree.txt")"
grep -q "downloadData : downloadData is loaded" <<<"$out" || fail "first run did not enter the download scene: $out"
grep -q "downloadData : no content server address" <<<"$out" || fail "no server, yet no line says so: $out"
[ "$(cat "$docs/startJsonCheck.txt")" = "1" ] || fail "no first-run marker"
grep -q '"dataDownloaded":0' "$docs/jsonDataFile.json" || fail "no dataDownloaded default"
grep -q '"text":"ko"' "$docs/jsonDataFile.json" || fail "text does not start as the device language"
grep -q "rect name=backdrop" "$docs/tree.txt" || fail "no backdrop"
grep -q "rect name=curtain_top" "$docs/tree.txt" || fail "no curtain"

# Content installed: the start decision asks for the home page, the back key does nothing yet.
sed -i 's/"dataDownloaded":0/"dataDownloaded":1/' "$docs/jsonDataFile.json"
source "$(dirname "$0")/support/first_content.bash"
first_content "$docs"
out="$("$bin" --headless --documents "$docs" --server http://127.0.0.1:1 --steps "wait 50; back; wait 50")"
grep -q "code _ 1 is loaded" <<<"$out" || fail "later run did not enter the home page: $out"

# A scene named on the command line replaces the start decision.
out="$("$bin" --headless --documents "$docs" --scene showcase --steps "wait 50; dump $docs/tree2.txt")"
grep -q "go_main" <<<"$out" && fail "the start decision ran despite --scene"
grep -q "group name=showcase" "$docs/tree2.txt" || fail "the showcase scene was not entered"

if "$bin" --headless --data-where cloud >/dev/null 2>&1; then fail "a bad --data-where was accepted"; fi
"$bin" --help | grep -q -- "--data-where" || fail "usage lacks the switches"
echo "startup.sh: ok"
