#!/usr/bin/env bash
# The layouts the project makes are up to date with their generator and the sample
# text; a small library of such books (one of books 4-6, one of 26-36, one level-1
# book) passes the checker, and the app enters each of their pages with every picture,
# retell item and retell clip in place. scripts/walk-library without --books does the
# same for all 40 books.
# Run as: bash book_pages.sh <fablorin binary> <source dir>
set -euo pipefail
BIN="$1"
SRC="$2"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
"$SRC/tools/make-layouts" --check
FABLORIN_BINARY="$BIN" "$SRC/scripts/walk-library" --books 5,30,38 --library "$TMP/lib"
