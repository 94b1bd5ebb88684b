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
# docs/host-pages.md lists the host pages the layout tool keeps.
/usr/bin/python3 - "$SRC" <<'PY'
import os, re, sys
sys.path.insert(0, os.path.join(sys.argv[1], "tools"))
from libgen import pages
doc = open(os.path.join(sys.argv[1], "docs", "host-pages.md"), encoding="utf-8").read()
listed = {int(p): f.strip() for p, f in re.findall(r"^\| (\d+) \|[^|]*\|[^|]*\|([^|]*)\|$", doc, re.M)}
if listed != pages.HOST_PAGES:
    sys.exit("book_pages : docs/host-pages.md lists %s, the layouts have %s" % (listed, pages.HOST_PAGES))
PY
# A feature's own row on a host page survives a rewrite, after the tool's rows; a
# layout the tool would change is told by --check.
cp -r "$SRC/src/scenes/layouts" "$TMP/layouts"
sed -i 's/^476,2,frame_1,\(.*\)$/476,2,frame_1,\1\n476,3,curl_shadow,50,800,1255,400,255,/' "$TMP/layouts/book_26.csv"
sed -i '/^477,2,frame_1,/d' "$TMP/layouts/book_26.csv"
if "$SRC/tools/make-layouts" --check --layouts "$TMP/layouts" > "$TMP/stale.log"; then
  echo "book_pages : a changed layout passed --check" >&2; exit 1
fi
grep -q "out of date (run tools/make-layouts): book_26.csv" "$TMP/stale.log"
"$SRC/tools/make-layouts" --layouts "$TMP/layouts" > /dev/null
grep -q "^476,3,curl_shadow,50,800,1255,400,255,$" "$TMP/layouts/book_26.csv"
[ "$(grep -v curl_shadow "$TMP/layouts/book_26.csv")" = "$(cat "$SRC/src/scenes/layouts/book_26.csv")" ] \
  || { echo "book_pages : the rewrite differs from the committed layouts" >&2; exit 1; }

FABLORIN_BINARY="$BIN" "$SRC/scripts/walk-library" --books 5,30,38 --library "$TMP/lib"
# In every text language each sentence line is drawn as one line and no frame's text scrolls.
"$SRC/tools/walk-library" "$TMP/lib" --binary "$BIN" --books 5,30,38 --text-languages en,ko,ch,vn > "$TMP/text.log" \
  || { cat "$TMP/text.log"; echo "book_pages : the text walk failed" >&2; exit 1; }
for lang in en ko ch vn; do
  grep -q "^walk-library : $lang : 0 frames scroll" "$TMP/text.log" || { cat "$TMP/text.log"; exit 1; }
done

# The checker and the walk catch what a damaged copy lacks: a line too wide and a line
# too many for frames the layout sized, a retell picture, a retell clip.
BAD="$TMP/bad"
cp -r "$TMP/lib/documents" "$BAD"
python3 - "$BAD/text_data/qm_r_b30/insertText_12.json" <<'PY'
import json, sys
p = sys.argv[1]
d = json.load(open(p, encoding="utf-8"))
d["textSource"]["vn"][0][0]["lines"][0] += " và chơi suốt cả ngày dài"
d["textSource"]["ko"][1][0]["lines"] += ["둘은 하루 종일"] * 3
json.dump(d, open(p, "w", encoding="utf-8"), ensure_ascii=False)
PY
rm "$BAD/images/p618_items_01_10.png" "$BAD/effect/qm_r_b30/p6_en_2.mp3"
fail() { echo "book_pages : $*" >&2; exit 1; }
if "$SRC/tools/check-library" "$BAD" --books 5,30,38 > "$TMP/check.log"; then fail "check-library passed a damaged library"; fi
grep -q "insertText_12.json : frame 1 vn: a line [0-9]* px wide in a frame [0-9]* px wide" "$TMP/check.log" \
  || fail "a line wider than its frame not reported: $(cat "$TMP/check.log")"
grep -q "insertText_12.json : frame 2 ko: [0-9]* lines [0-9]* px tall in a frame [0-9]* px tall" "$TMP/check.log" \
  || fail "text taller than its frame not reported"
grep -q "images/p618_items_01_10.png : missing" "$TMP/check.log" || fail "missing retell picture not reported"
# For the text walk: on another page of book 30, a Vietnamese line the app must wrap again,
# and a Korean sentence of one line made two in a frame sized for one (its room lists grown
# to match, so that the app takes the text).
PAGE_LINES="$(/usr/bin/python3 - "$SRC/tools" "$BAD" <<'PY'
import json, os, sys
sys.path.insert(0, sys.argv[1])
from libgen import model, textdata
layouts = model.load_layouts()
for k in range(13, model.PAGES_PER_BOOK[29] - 1):
    page = model.get_gap(29) + k
    path = os.path.join(sys.argv[2], model.text_data_path(30, k))
    d = json.load(open(path, encoding="utf-8"))
    src = d.get("textSource")
    frames = {int(e.name.split("_")[1]): e for e in layouts.get(page, []) if e.is_frame()}
    one = [j for j, groups in enumerate(src["ko"], start=1) if j in frames
           and sum(len(g["lines"]) for g in groups) == 1 and textdata.capacity(frames[j].h) == 1] if src else []
    if not one:
        continue
    j = one[0]
    src["vn"][j - 1][0]["lines"][0] += " và chơi suốt cả ngày dài dài dài dài dài dài"
    src["ko"][j - 1][0]["lines"].append("둘은 하루 종일")
    room = (src.get("rooms") or [None] * j)[j - 1]
    for pair in room or []:
        pair[1].append({"gap_top_add": 0, "gapY_add": 1}.get(pair[0], pair[1][-1]))
    json.dump(d, open(path, "w", encoding="utf-8"), ensure_ascii=False)
    print(page, j)
    break
PY
)"
read -r TEXT_PAGE TEXT_FRAME <<< "$PAGE_LINES"
[ -n "$TEXT_FRAME" ] || fail "book 30 has no one-line frame to damage"
mkdir -p "$TMP/badlib" && mv "$BAD" "$TMP/badlib/documents"
if "$SRC/tools/walk-library" "$TMP/badlib" --binary "$BIN" --books 30 --text-languages vn,ko > "$TMP/walk.log"; then
  fail "walk passed"
fi
grep -q "image : missing .*/images/p618_items_01_10.png" "$TMP/walk.log" || fail "walk missed the picture"
grep -q "no clip effect/qm_r_b30/p6_en_2.mp3" "$TMP/walk.log" || fail "walk missed the retell clip"
grep -Eq "page $TEXT_PAGE vn : sentence [0-9]+ is drawn [0-9.]+ px tall, one line is 34 px" "$TMP/walk.log" \
  || fail "walk missed the line the app wrapped again: $(cat "$TMP/walk.log")"
grep -q "page $TEXT_PAGE ko : the text of frame $TEXT_FRAME scrolls, one line a sentence would fit" "$TMP/walk.log" \
  || fail "walk missed the scrolling frame"
echo "book_pages : ok"
