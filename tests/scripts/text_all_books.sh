#!/usr/bin/env bash
# Every story and retell page of the 40 books of the sample library enters
# with its text file read: none is missing and none is refused.
set -euo pipefail
BIN="$1"
SRC="$2"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
DOCS="$TMP/docs"
mkdir -p "$DOCS"
# The sample library's text data alone (no pictures or clips), and the pages to enter.
PAGES="$(/usr/bin/python3 - "$SRC/tools" "$DOCS" <<'PY'
import importlib.machinery, importlib.util, os, sys
tools, docs = sys.argv[1], sys.argv[2]
sys.path.insert(0, tools)
loader = importlib.machinery.SourceFileLoader("make_library", os.path.join(tools, "make-library"))
spec = importlib.util.spec_from_loader("make_library", loader)
mod = importlib.util.module_from_spec(spec)
loader.exec_module(mod)
from libgen import model
plan = mod.Plan(list(range(1, model.BOOK_COUNT + 1)))
for path, body in plan.texts.items():
    full = os.path.join(docs, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(body)
gap = 1
for pages in model.PAGES_PER_BOOK:
    print(" ".join(str(gap + k) for k in range(3, pages)))  # story pages and the retell page
    gap += pages
PY
)"
echo '{"dataDownloaded":1}' >"$DOCS/jsonDataFile.json"
printf 1 >"$DOCS/startJsonCheck.txt"
STEPS="wait 1000"
COUNT=0
for N in $PAGES; do
  STEPS="$STEPS; page $N"
  COUNT=$((COUNT + 1))
done
"$BIN" --headless --documents "$DOCS" --steps "$STEPS" >"$TMP/out.txt" 2>&1 || {
  tail -20 "$TMP/out.txt"
  exit 1
}
fail() { echo "text_all_books : $1"; grep -E "refused|no such file: the page" "$TMP/out.txt" | head -20; exit 1; }
ENTERED="$(grep -c 'code _ [0-9]* is loaded' "$TMP/out.txt" || true)"
[ "$ENTERED" -ge "$COUNT" ] || fail "entered $ENTERED pages of $COUNT"
REFUSED="$(grep -c 'refused: the page shows no text' "$TMP/out.txt" || true)"
[ "$REFUSED" = 0 ] || fail "$REFUSED text files refused"
MISSING="$(grep -c 'no such file: the page shows no text' "$TMP/out.txt" || true)"
[ "$MISSING" = 0 ] || fail "$MISSING text files missing"
echo "text_all_books : $COUNT story and retell pages entered, no text file refused"
