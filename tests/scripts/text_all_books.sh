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
# every book tells its story without saying a sentence more than twice, in lines of a few
# words, no last line a lone word where its frame could balance the lines, as
# tools/check-library requires of the whole library
loader = importlib.machinery.SourceFileLoader("check_library", os.path.join(tools, "check-library"))
spec = importlib.util.spec_from_loader("check_library", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)
import json
faults = check.Faults()
layouts = model.load_layouts()
for book in range(1, model.BOOK_COUNT + 1):
    told, retold = [], []
    for k in range(1, model.PAGES_PER_BOOK[book - 1] + 1):
        body = plan.texts.get(model.text_data_path(book, k))
        if body is None or not model.has_sentences(book, k):
            continue
        data = json.loads(body)
        (retold if model.role(book, k) == "retell" else told).extend(check.page_sentences_en(data))
        page = model.get_gap(book - 1) + k
        layout = layouts.get(page) or model.default_layout(page)
        check.check_lone_words(model.text_data_path(book, k), data, layout, faults)
        if "textSource" in data:
            tight = {frame for frame, _lang, _why, could in check.frame_overflow(data, layout) if not could}
            for frame, words in check.words_a_line(data):
                if words < 3 and frame not in tight:
                    faults.add(model.text_data_path(book, k), "frame %d holds %.1f words a line" % (frame, words))
    check.check_repeats(book, told, retold, faults)
if faults.lines:
    sys.exit("text_all_books : " + "; ".join(faults.lines[:10]))
gap = 1
for pages in model.PAGES_PER_BOOK:
    print(" ".join(str(gap + k) for k in range(3, pages)))  # story pages and the retell page
    gap += pages
PY
)"
echo '{"dataDownloaded":1}' >"$DOCS/jsonDataFile.json"
source "$(dirname "$0")/support/first_content.bash"
first_content "$DOCS"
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
