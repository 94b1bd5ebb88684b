#!/usr/bin/env bash
# The soak: a sample library's books read through in auto play with the repeat choice
# "none", then the shelf walked, in one run of a sanitizer build (tools/soak-library):
# every sentence clip of every page read plays once and in order, no sanitizer report,
# resident memory flat after the first book (at most 25 % above it). Skipped (77) for a build without
# AddressSanitizer. CI reads three books; all 40 on demand:
#   SOAK_BOOKS=all SOAK_LIBRARY=library bash tests/scripts/soak.sh build-asan/fablorin .
# SOAK_LIBRARY is where the library is made or brought up to date (default: a temp folder).
# Run as: bash soak.sh <fablorin binary> <source dir>
set -euo pipefail
BIN="$1"
SRC="$2"
if ! nm -D "$BIN" 2>/dev/null | grep __asan_init > /dev/null; then
  echo "soak : $BIN is not a sanitizer build (scripts/test --sanitize), skipped"
  exit 77
fi
BOOKS="${SOAK_BOOKS:-38,9,5}"
BOOK_ARGS=()
[ "$BOOKS" = all ] || BOOK_ARGS=(--books "$BOOKS")
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
LIB="${SOAK_LIBRARY:-$TMP/lib}"
"$SRC/tools/make-library" "$LIB" "${BOOK_ARGS[@]}" | grep -E '^make-library : done' || true
"$SRC/tools/check-library" "$LIB" "${BOOK_ARGS[@]}"
# A small quarantine: resident memory then shows what the app holds, not what it freed.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}:quarantine_size_mb=32"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$SRC/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIODRIVER=dummy
"$SRC/tools/soak-library" "$LIB" --binary "$BIN" "${BOOK_ARGS[@]}"

# A clip that does not play is told: book 9, page 5 without its first English clip.
if [ "$BOOKS" = all ] || [[ ",$BOOKS," == *",9,"* ]]; then
  mkdir -p "$TMP/bad"
  cp -r "$LIB/documents" "$TMP/bad/documents"
  rm "$TMP/bad/documents/effect/qm_r_b09/p5_en_1.mp3"
  if "$SRC/tools/soak-library" "$TMP/bad" --binary "$BIN" --books 9 > "$TMP/bad.log"; then
    echo "soak : a missing clip passed" >&2; exit 1
  fi
  grep -q "played \['effect/qm_r_b09/p5_en_2.mp3'\], not \['effect/qm_r_b09/p5_en_1.mp3', 'effect/qm_r_b09/p5_en_2.mp3'\]" \
    "$TMP/bad.log" || { echo "soak : the missing clip not told: $(cat "$TMP/bad.log")" >&2; exit 1; }
fi
echo "soak : ok"
