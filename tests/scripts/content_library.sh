#!/usr/bin/env bash
# Builds a small sample library (books 1 and 37), checks it against the content format,
# looks inside its archives, reruns the build (nothing to redo), shows that the checker
# catches broken text data and missing clips, and serves it over loopback.
# Run as: bash content_library.sh <fablorin binary> <source dir>
set -euo pipefail
SRC="${2:?source dir}"
TMP="$(mktemp -d)"
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "content_library : $*" >&2; exit 1; }

LIB="$TMP/lib"
"$SRC/tools/make-library" "$LIB" --books 1,37 > "$TMP/make.log"
grep -q "^make-library : done" "$TMP/make.log" || fail "make-library did not finish"
"$SRC/tools/check-library" "$LIB" --books 1,37 || fail "check-library found faults"

ARCH="$LIB/QM/split/qm_r_all"
for a in qm_r_all_data qm_r_b01 qm_r_0_1_b37; do
  [ -f "$ARCH/$a.zip" ] || fail "no archive $a.zip"
  unzip -Z1 "$ARCH/$a.zip" > "$TMP/$a.list"
  if grep -E '^/|(^|/)\.\.(/|$)|\\' "$TMP/$a.list"; then fail "$a.zip has an unsafe entry"; fi
done
[ "$(ls "$ARCH" | wc -l)" -eq 3 ] || fail "unexpected archives: $(ls "$ARCH")"

has() { grep -qxF "$2" "$TMP/$1.list" || fail "$1.zip lacks $2"; }
lacks() { if grep -qE "$2" "$TMP/$1.list"; then fail "$1.zip holds $2"; fi; }

# the book archives: the book's pictures, clips and text data, marker clip last
has qm_r_b01 images/p2_pagein.png
has qm_r_b01 images/p19_pagein.png
has qm_r_b01 images/p18_items_01_07.png
has qm_r_b01 images/p7_frame_1.png
has qm_r_b01 text_data/qm_r_b01/insertText_3.json
has qm_r_b01 text_data/qm_r_b01/insertText_17.json
has qm_r_b01 text_data/qm_r_b01/front.json
has qm_r_b01 text_data/qm_r_b01/end.json
has qm_r_b01 effect/qm_r_b01/p17_vn_3.mp3
has qm_r_b01 effect/qm_r_b01/p3_en_1.mp3
[ "$(tail -n 1 "$TMP/qm_r_b01.list")" = effect/qm_r_b01/p3_en_1.mp3 ] || fail "marker is not last in qm_r_b01.zip"
lacks qm_r_b01 '^images/p(1|20|855)_|^imgAdd/|^effect/[^/]*\.mp3$|qm_r_0_1_b37'
has qm_r_0_1_b37 images/p797_pagein.png
has qm_r_0_1_b37 images/p811_pagein.png
has qm_r_0_1_b37 text_data/qm_r_0_1_b37/insertText_3.json
has qm_r_0_1_b37 effect/qm_r_0_1_b37/p3_ch_1.mp3
[ "$(tail -n 1 "$TMP/qm_r_0_1_b37.list")" = effect/qm_r_0_1_b37/p3_en_1.mp3 ] || fail "marker is not last in qm_r_0_1_b37.zip"
lacks qm_r_0_1_b37 'front\.json|end\.json|^images/p(796|812)_'

# the whole archive: everything
for e in images/p1_pagein.png images/p1_items_01_40.png images/p1_item_05_09.png images/p855_pagein.png \
         imgAdd/mainUI/bar.png imgAdd/mainUI/scroll_line_ball.png imgAdd/mask.png imgAdd/covers_mask.png \
         imgAdd/dot.png effect/backgroundMusic_main.mp3 effect/pageTurn.mp3 effect/ui_open.mp3 \
         effect/shelve_click.mp3 effect/qm_r_b01/p3_en_1.mp3 effect/qm_r_0_1_b37/p3_en_1.mp3 \
         text_data/qm_r_b01/end.json; do
  has qm_r_all_data "$e"
done
sort "$TMP/qm_r_b01.list" > "$TMP/b01.sorted"
sort "$TMP/qm_r_all_data.list" > "$TMP/all.sorted"
[ -z "$(comm -23 "$TMP/b01.sorted" "$TMP/all.sorted")" ] || fail "book archive entries missing from the whole archive"
[ "$(grep -c . "$TMP/qm_r_all_data.list")" -eq "$(find "$LIB/documents" -type f | wc -l)" ] \
  || fail "the whole archive does not hold the whole tree"

# a second run finds everything up to date
"$SRC/tools/make-library" "$LIB" --books 1,37 > "$TMP/again.log"
grep -q "0 jobs to run" "$TMP/again.log" || fail "second run redid work: $(cat "$TMP/again.log")"
grep -q "archives: 0 to pack" "$TMP/again.log" || fail "second run repacked archives"

# the checker catches broken content
BAD="$TMP/bad"
cp -r "$LIB/documents" "$BAD"
python3 - "$BAD/text_data/qm_r_b01/insertText_5.json" <<'EOF'
import json, sys
p = sys.argv[1]
d = json.load(open(p, encoding="utf-8"))
d["textSource"]["ko"][0].append({"lines": ["extra"]})
d["color"] = "red"
json.dump(d, open(p, "w", encoding="utf-8"), ensure_ascii=False)
EOF
python3 - "$BAD/text_data/qm_r_0_1_b37/insertText_4.json" <<'EOF'
import json, sys
p = sys.argv[1]
d = json.load(open(p, encoding="utf-8"))
ko = d["textPacks"]["ko"]["frame_1"]
ko["with"][0] = "text_1_en"
ko["drive"][0] = ko["drive"][0][:11]
json.dump(d, open(p, "w", encoding="utf-8"), ensure_ascii=False)
EOF
/usr/bin/python3 - "$BAD" <<'EOF'
import json, os, sys
from PIL import Image, PngImagePlugin
bad = sys.argv[1]
# a picture with a label drawn on it, and one without a record of what it draws
for name, record in (("p5_pagein.png", '["p5"]'), ("p6_pagein.png", None)):
    path = os.path.join(bad, "images", name)
    img = Image.open(path)
    img.load()
    info = PngImagePlugin.PngInfo()
    if record is not None:
        info.add_text("drawn-text", record)
    img.save(path, pnginfo=info)
# page 6: a frame whose text scrolls though one line a sentence would fit, and a line wider than its frame
p = os.path.join(bad, "text_data/qm_r_b01/insertText_6.json")
d = json.load(open(p, encoding="utf-8"))
for lang in ("en", "ko", "ch", "vn"):
    d["textSource"][lang][0][0]["lines"] += ["more"] * 4
d["textSource"]["en"][-1][0]["lines"][0] = "a line far too long for any frame of the page " * 4
json.dump(d, open(p, "w", encoding="utf-8"), ensure_ascii=False)
# a sentence on three pages, and a frame whose lines hold a word or two
p = os.path.join(bad, "text_data/qm_r_b01/insertText_%d.json")
for k in (7, 8, 9):
    d = json.load(open(p % k, encoding="utf-8"))
    d["textSource"]["en"][0][0]["lines"] = ["The little fox smiled."]
    json.dump(d, open(p % k, "w", encoding="utf-8"), ensure_ascii=False)
d = json.load(open(p % 14, encoding="utf-8"))
d["textSource"]["en"][0][0]["lines"] = ["They", "looked at", "the clouds", "and", "laughed."]
json.dump(d, open(p % 14, "w", encoding="utf-8"), ensure_ascii=False)
EOF
# pictures that do not tell their sentences: a page whose record lost its animals and
# weather, a thing the text names moved under a text frame, a retell picture of another page
UNDER="$(/usr/bin/python3 - "$BAD" "$SRC/tools" <<'EOF'
import json, os, sys
from PIL import Image, PngImagePlugin
bad = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from libgen import model
def rewrite(name, change):
    path = os.path.join(bad, "images", name)
    img = Image.open(path)
    img.load()
    record = json.loads(img.info["drawn-scene"])
    change(record)
    info = PngImagePlugin.PngInfo()
    info.add_text("drawn-text", img.info["drawn-text"])
    info.add_text("drawn-scene", json.dumps(record))
    img.save(path, pnginfo=info)
    return record
def empty(record):
    record["animals"], record["weather"] = [], []
rewrite("p9_pagein.png", empty)
layouts = model.load_layouts()
# page 13 (book 1's page 12) names an apple drawn under its first text frame
page, k = 13, 12
text = os.path.join(bad, model.text_data_path(1, k))
d = json.load(open(text, encoding="utf-8"))
d["textSource"]["en"][0][0]["lines"].append("An apple fell down by the owl.")
json.dump(d, open(text, "w", encoding="utf-8"), ensure_ascii=False)
frame = next(e for e in layouts[page] if e.name == "frame_1")
pic = layouts[page][0]
left, top = frame.x - frame.w / 2 - (pic.x - pic.w / 2), frame.y - frame.h / 2 - (pic.y - pic.h / 2)
def under(record):
    record["things"] = [{"name": "apple", "box": [left, top, left + 20, top + 20]}]
    record["animals"].append({"name": "owl", "box": [left, top, left + 30, top + 30]})
rewrite("p%d_pagein.png" % page, under)
print(page, "apple")
rewrite("p18_items_01_02.png", lambda record: record.update(page=16))
EOF
)"
read -r UNDER_PAGE UNDER_THING <<< "$UNDER"
[ -n "$UNDER_THING" ] || fail "book 1 draws no thing to move"
# a page of book 1 on which a visitor waves goodbye and comes along, in Vietnamese only, and
# one whose picture draws seven characters
CROWD="$(/usr/bin/python3 - "$BAD" "$SRC/tools" <<'EOF'
import json, os, sys
from PIL import Image, PngImagePlugin
bad = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from libgen import model, texts
b = texts.Book(1)
for k in range(4, model.PAGES_PER_BOOK[0] - 2):
    path = os.path.join(bad, model.text_data_path(1, k))
    d = json.load(open(path, encoding="utf-8"))
    groups = [g for frame in d["textSource"]["vn"] for g in frame]
    if len(groups) >= 2 and "haveImg" not in json.dumps(d["textSource"].get("rooms")) and k not in (5, 6, 7, 8, 9, 12, 14):
        groups[0]["lines"] = [b.sentence(texts.GOODBYE, k, 2)["vn"]]
        groups[1]["lines"] = [b.sentence(texts.COME_ALONG, k, 2)["vn"]]
        json.dump(d, open(path, "w", encoding="utf-8"), ensure_ascii=False)
        break
page = model.get_gap(0) + 15
picture = os.path.join(bad, model.picture_path(page, "pageIn"))
img = Image.open(picture)
img.load()
record = json.loads(img.info["drawn-scene"])
record["animals"] += [{"name": a, "box": [20 + 60 * i, 700, 70 + 60 * i, 750]}
                      for i, a in enumerate(["cat", "dog", "pig", "hen", "bee", "owl", "elephant"])]
info = PngImagePlugin.PngInfo()
info.add_text("drawn-text", img.info["drawn-text"])
info.add_text("drawn-scene", json.dumps(record))
img.save(picture, pnginfo=info)
print(k, page, b.slots("vn", k, 2)["V"])
EOF
)"
read -r CROWD_K CROWD_PAGE CROWD_VISITOR <<< "$CROWD"
[ -n "$CROWD_PAGE" ] || fail "book 1 has no page to crowd"
rm "$BAD/effect/qm_r_b01/p4_vn_1.mp3"
echo '{"en": [{"text": 1}]}' > "$BAD/text_data/qm_r_b01/front.json"
if "$SRC/tools/check-library" "$BAD" --books 1,37 > "$TMP/bad.log"; then fail "check-library passed broken content"; fi
grep -q "insertText_5.json : unknown key 'color'" "$TMP/bad.log" || fail "unknown key not reported"
grep -q "insertText_5.json textSource ko : frames or sentences differ" "$TMP/bad.log" || fail "sentence mismatch not reported"
grep -q "effect/qm_r_b01/p4_vn_1.mp3 : missing" "$TMP/bad.log" || fail "missing clip not reported"
grep -q "insertText_4.json textPacks ko frame_1 line 1 : with 'text_1_en' is not text_<n>_ko" "$TMP/bad.log" \
  || fail "sentence name of another language not reported"
grep -q "insertText_4.json textPacks ko frame_1 line 1 : drive is not twelve values" "$TMP/bad.log" \
  || fail "short placement tuple not reported"
grep -q "front.json : missing 'ko'" "$TMP/bad.log" || fail "cover language not reported"
grep -q "front.json en entry 1 : text is not a string" "$TMP/bad.log" || fail "cover entry not reported"
grep -q "images/p5_pagein.png : text drawn on the picture: 'p5'" "$TMP/bad.log" || fail "drawn label not reported"
grep -q "images/p6_pagein.png : no record of what it draws" "$TMP/bad.log" || fail "unrecorded picture not reported"
grep -Eq "insertText_6.json : frame 1 ko: [0-9]+ lines [0-9]+ px tall in a frame" "$TMP/bad.log" \
  || fail "scrolling text not reported"
grep -Eq "insertText_6.json : frame [0-9]+ en: a line [0-9]+ px wide in a frame" "$TMP/bad.log" \
  || fail "line wider than its frame not reported"
grep -Eq "images/p9_pagein.png : the text names the [a-z]+, the picture does not draw it" "$TMP/bad.log" \
  || fail "an animal the picture does not draw not reported"
grep -q "images/p${UNDER_PAGE}_pagein.png : the $UNDER_THING the text names is drawn under frame_1" "$TMP/bad.log" \
  || fail "a thing under a text frame not reported"
grep -q "images/p${UNDER_PAGE}_pagein.png : the owl the text names is drawn under a text frame" "$TMP/bad.log" \
  || fail "an animal under a text frame not reported"
grep -q "images/p18_items_01_02.png : retell row 2 reads page [0-9]*, its picture shows page 16" "$TMP/bad.log" \
  || fail "a retell picture of another page not reported"
grep -q "text_data/qm_r_b01 : 'The little fox smiled.' stands 3 times in the book" "$TMP/bad.log" \
  || fail "a sentence standing three times not reported"
grep -Eq "insertText_14.json : frame 1 en: its lines hold [0-2]\.[0-9] words on average" "$TMP/bad.log" \
  || fail "a frame of one or two words a line not reported"
grep -q "insertText_$CROWD_K.json : vn sentence 2: '$CROWD_VISITOR' comes along after waving goodbye" \
  "$TMP/bad.log" || fail "a visitor coming along after waving goodbye not reported"
if grep -q "insertText_$CROWD_K.json : en sentence 2: .* comes along" "$TMP/bad.log"; then
  fail "a visitor coming along in Vietnamese reported in English"
fi
grep -q "images/p${CROWD_PAGE}_pagein.png : [0-9]* characters drawn on a page, more than 6" "$TMP/bad.log" \
  || fail "a page of many characters not reported"

# the generator breaks lines as the app does: closing marks stay with the character before
# them, opening ones with the one after, Hangul and Latin words break at spaces only, and
# a word wider than the line is refused (the app would cut it)
/usr/bin/python3 - "$SRC/tools" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from libgen import textdata as t
W = t.width
cases = [  # (text, line width, lines)
    ("他们看着白云，哈哈大笑。", W("他们看着白云") + 1, ["他们看着白", "云，哈哈大", "笑。"]),
    ("他们看着白云，哈哈大笑。", W("他们看着白云，") + 1, ["他们看着白云，", "哈哈大笑。"]),
    ("“你好！”小狐狸说。", W("“你好") + 1, ["“你", "好！”", "小狐狸", "说。"]),
    ("둘은 구름을 보며 깔깔 웃었어요.", W("둘은 구름을 보") + 1, ["둘은 구름을", "보며 깔깔", "웃었어요."]),
    ("The little fox smiled.", W("The little fox") + 2, ["The little fox", "smiled."]),
    ("Hello, my friend!", W("Hello, my friend!"), ["Hello, my friend!"]),
]
for text, width, want in cases:
    got = t.wrap(text, "xx", width)
    if got != want:
        sys.exit("content_library : %r in %d px breaks as %r, not %r" % (text, width, got, want))
# where a sentence's last line would hold one word alone its lines balance, where nothing
# balances them (a word a line) they stay
for text, width, want in (
        ("Thank you, said the giraffe with a big smile.", W("Thank you, said the giraffe with a big") + 2,
         ["Thank you, said the", "giraffe with a big smile."]),
        ("他们一起玩捉迷藏。", W("他们一起玩捉迷") + 1, ["他们一起玩", "捉迷藏。"]),
        ("둘은 구름을 보며 깔깔 웃었어요.", W("둘은 구름을 보며 깔깔") + 1, ["둘은 구름을 보며", "깔깔 웃었어요."]),
        ("The little fox smiled.", W("The little fox") + 2, ["The little", "fox smiled."]),
        ("Hello friend.", W("friend.") + 1, ["Hello", "friend."])):
    got = t.set_lines(text, "xx", width)
    if got != want or t.join_lines(got) != text:
        sys.exit("content_library : %r in %d px is set as %r, not %r" % (text, width, got, want))
# no break inside a phrase the lines can keep whole, but no more lines for it
said = "\u201cHello, my friend!\u201d said the wise bee."
width = W("\u201cHello, my friend!\u201d said the") + 2
if t.set_lines(said, "en", width) != ["\u201cHello, my friend!\u201d said the", "wise bee."] or \
        t.set_lines(said, "en", width, keep=["the wise bee"]) != ["\u201cHello, my friend!\u201d said", "the wise bee."]:
    sys.exit("content_library : %r keeps 'the wise bee' as %r" % (said, t.set_lines(said, "en", width, keep=["the wise bee"])))
ran = "The little tiger ran and played happily."
if t.wrap(ran, "en", W("ran and played happily.") + 2, keep=["ran and played"]) != ["The little tiger", "ran and played happily."]:
    sys.exit("content_library : %r breaks 'ran and played'" % ran)
if t.wrap(ran, "en", W("ran and played") + 2, keep=["ran and played"]) != t.wrap(ran, "en", W("ran and played") + 2):
    sys.exit("content_library : keeping a phrase whole took more lines")
# where a frame holds one more line, a phrase is kept whole in it (its lines a few words each)
bee = "One day, the little fox and the wise bee went to see the big tree."
width = W("One day, the little fox and the wise") + 2
for h, want in ((100, ["One day, the little fox", "and the wise bee went", "to see the big tree."]),
                (90, ["One day, the little fox and the wise", "bee went to see the big tree."])):
    groups = [{"lines": t.set_lines(bee, "en", width, keep=["the wise bee"])}]
    t.kept_whole(groups, [bee], "en", (width + 10, h), t.FONT_SIZE, ["the wise bee"])
    if groups[0]["lines"] != want:
        sys.exit("content_library : %r in a frame %d px high is set as %r" % (bee, h, groups[0]["lines"]))
friends = "The little duck and the hen became friends."
width = W("The little duck and the") + 2
groups = [{"lines": t.set_lines(friends, "en", width, keep=["the hen"])}]
t.kept_whole(groups, [friends], "en", (width + 10, 200), t.FONT_SIZE, ["the hen"])
if groups[0]["lines"] != ["The little duck and the", "hen became friends."]:
    sys.exit("content_library : %r kept whole in lines of few words: %r" % (friends, groups[0]["lines"]))
try:
    t.wrap("Suddenly, it rained.", "en", W("Sudden"))
    sys.exit("content_library : a word wider than the line was not refused")
except t.TooWide:
    pass
if t.wrap("Suddenly", "en", W("Sudden"), cut=True) != ["Sudden", "ly"]:
    sys.exit("content_library : a word wider than the line is not cut as the app cuts it")
# a page picture draws the weather and the animals its sentences name
from libgen import scenes
for text, weather, animals in (
        ("Suddenly, it started to rain. Then the little fox felt hungry.", ["rain"], ["fox"]),
        ("A rainbow appeared in the sky. The sun was shining.", ["rainbow", "sun"], []),
        ("That night, the little monkey slept well.", ["night"], ["monkey"]),
        ("The little duck counted the birds: one, two, three.", [], ["duck", "bird"])):
    if scenes.weather_words(text.lower()) != weather or scenes.animal_words(text.lower()) != animals:
        sys.exit("content_library : %r names %r and %r" % (text, scenes.weather_words(text.lower()),
                                                           scenes.animal_words(text.lower())))
    scenes.draw(scenes.describe(1, 5, [text], "story"), 320, 200, [[0, 0, 320, 60]])
    drawn = scenes.last_drawn
    if not set(weather) <= set(drawn["weather"]) or not set(animals) <= {e["name"] for e in drawn["animals"]}:
        sys.exit("content_library : the picture of %r draws %r" % (text, drawn))
# a frame of one line gets short sentences in place of long ones, in every language
long = [{"en": "One morning, the little fox woke up early and looked out of the window.",
         "ko": "어느 날 아침, 아기 여우는 일찍 일어나서 창밖을 내다보았어요.",
         "ch": "一天早上，小狐狸很早就起床了，看了看窗外。",
         "vn": "Một buổi sáng, chú cáo nhỏ thức dậy thật sớm và nhìn ra ngoài cửa sổ."}]
short = [{"en": "What a day!", "ko": "정말 멋진 날이에요!", "ch": "多美好的一天！", "vn": "Một ngày thật vui!"}]
blocks, got = t.fit_frames(long, [(396, 42)], short)
if got != short or blocks != [[0]]:
    sys.exit("content_library : a long sentence kept in a one-line frame: %r" % (got,))
# a short sentence that stands twice in the book already gives way to another
fun = [{"en": "It was fun.", "ko": "정말 재미있었어요.", "ch": "真好玩。", "vn": "Thật là vui."}]
if t.fit_frames(long, [(396, 42)], short + fun, taken={"What a day!": 2})[1] != fun:
    sys.exit("content_library : a short sentence taken a third time in a book")
# a word alone stands only in a frame about its size: not in one of two lines, nor in one
# more than twice as wide as the word, where a longer short sentence does
oh = [{"en": "Oh!", "ko": "오!", "ch": "哦！", "vn": "Ồ!"}]
for frame, offered, want in (((396, 42), oh + short, short), ((120, 90), oh + fun, fun), ((396, 42), oh, long),
                             ((70, 42), oh + short, oh)):
    got = t.fit_frames(long, [frame], offered)[1]
    if got != want:
        sys.exit("content_library : a frame %r offered %r takes %r" % (frame, [o["en"] for o in offered], got))
blocks, got = t.fit_frames(long * 3, [(396, 42), (600, 120)], short)
if [len(b) for b in blocks] != [1, 2]:
    sys.exit("content_library : sentences not moved to the frame with room: %r" % (blocks,))
# five one-line sentences a frame of four lines cannot hold at the library's size take a smaller one
five = short * 5
size, blocks, got = t.page_size(five, [(700, 150)], short)
if t.capacity(150) >= 5 or size >= t.FONT_SIZE or not t.fits(got, (700, 150), size):
    sys.exit("content_library : five sentences in a four-line frame got size %d" % size)
if t.page_size(short * 2, [(700, 150)], short)[0] != t.FONT_SIZE:
    sys.exit("content_library : a page that fits took a smaller size")
EOF

# the checker's rules on pictures that agree with their sentences, each on a record that
# breaks it, and on the records the generator writes for crowded pages
/usr/bin/python3 - "$SRC/tools" "$TMP/sheets" <<'EOF'
import importlib.machinery, importlib.util, json, os, sys
from PIL import Image, PngImagePlugin
sys.path.insert(0, sys.argv[1])
loader = importlib.machinery.SourceFileLoader("check", os.path.join(sys.argv[1], "check-library"))
check = importlib.util.module_from_spec(importlib.util.spec_from_loader("check", loader))
loader.exec_module(check)
from libgen import model, scenes, texts
PATH = "images/p9_pagein.png"
def frames_layout(frames):
    return [model.Entry(9, 1, "pageIn", 1280, 800, 640, 400, 255, "")] + [
        model.Entry(9, 2 + i, "frame_%d" % (i + 1), w, h, l + w / 2, t + h / 2, 128, "")
        for i, (l, t, w, h) in enumerate(frames)]
layout = frames_layout([[440, 30, 400, 100]])  # frame_1 at [440, 30, 840, 130]
def record(**kw):
    r = {"page": 5, "weather": [], "animals": [], "things": [], "sky": [], "scenery": [], "water": [],
         "grounds": [[440, 30, 840, 130]]}
    r.update(kw)
    return r
def a(name, box):
    return {"name": name, "box": box}
def faults(rec, sentences, lay, areas):
    f = check.Faults()
    check.check_weather_turn(PATH, rec, sentences, f)
    check.check_owners(PATH, rec, sentences, f)
    check.check_scenery(PATH, rec, f)
    check.check_homes(PATH, rec, f)
    check.check_sizes(PATH, rec, sentences, f)
    check.check_time(PATH, rec, sentences, f)
    check.check_footing(PATH, rec, f)
    check.check_quiet_text(PATH, rec, lay, f)
    check.check_grounds(PATH, rec, lay, f)
    check.check_clear_room(PATH, rec, lay, areas, f)
    return [line.split(" : ", 1)[1] for line in f.lines]
fox = a("fox", [100, 400, 300, 650])
cases = [  # (sentences, record, activity areas, the fault)
    (["Suddenly, it started to rain.", "Soon the rain stopped."], record(weather=["rain", "clouds"]), [],
     "a later sentence ends the rain, the picture still draws it"),
    (["The frog has a hat."], record(animals=[a("frog", [100, 400, 300, 600])], things=[a("hat", [600, 300, 700, 350])]),
     [], "the hat the frog has is drawn apart from it"),
    ([], record(animals=[fox], scenery=[a("tree", [250, 300, 400, 600])]), [], "the fox overlaps a tree"),
    ([], record(animals=[fox], scenery=[a("fence", [0, 560, 1280, 640])]), [], None),
    ([], record(animals=[fox], scenery=[a("fence", [0, 600, 1280, 660])]), [], "the fox overlaps a fence"),
    ([], record(animals=[a("fox", [500, 100, 700, 300])]), [], "the fox is drawn under frame_1"),
    ([], record(animals=[fox]), [[0, 380, 1280, 800]], "the fox is drawn under the activity's area"),
    ([], record(sky=[a("sun", [780, 60, 900, 180])]), [], "the sun is drawn under frame_1"),
    ([], record(sky=[a("cloud", [300, 100, 460, 160])]), [], "the cloud is drawn under frame_1"),
    ([], record(grounds=[[100, 30, 500, 130]]), [], "the text of frame_1 stands outside its ground (the picture draws none there)"),
    (["I see a fish."], record(animals=[a("fish", [100, 500, 300, 650])], water=[a("pond", [600, 600, 900, 700])]), [],
     "the fish is drawn out of the water"),
    (["The little fox found a big carrot."], record(animals=[fox], things=[a("carrot", [400, 560, 430, 640])]), [],
     "the big carrot is drawn 80 px large beside characters 250 px tall"),
    (["That night, the little fox slept well."], record(time="night", place="meadow", animals=[fox]), [],
     "the text tells of sleep, the picture draws no one asleep at home at night"),
    (["That night, the little fox slept well."], record(time="night", place="bedroom", animals=[dict(fox, pose="asleep")]),
     [], None),
    (["The sun began to go down."], record(time="night", weather=["sun"]), [],
     "the text tells of the sunset, the picture's time is night"),
    (["The little fox went home happily."], record(time="sunset", animals=[fox]), [],
     "the text tells of going home, the picture draws no home"),
    (["\u201cLet's go to the lake!\u201d said the little fox."], record(animals=[fox]), [],
     "the text names the lake, the picture does not draw it"),
    (["The kind owl helped the little fox over a big rock."], record(animals=[fox, a("owl", [400, 400, 500, 650])]), [],
     "the text names the rock, the picture does not draw it"),
    ([], record(ground=300, scenery=[a("tree", [900, 250, 1000, 500])], water=[a("lake", [800, 450, 1200, 550])]), [],
     "the tree stands in the water"),
    ([], record(ground=300, scenery=[a("bench", [900, 200, 1000, 260])]), [], "the bench stands in the air"),
    ([], record(ground=300, animals=[fox], things=[a("carrot", [900, 100, 960, 250])]), [],
     "the carrot hangs in the air, neither on the ground nor held"),
    ([], record(ground=300, animals=[fox], things=[a("apple", [250, 500, 320, 560])]), [], None),
    (["I see a fish."], record(animals=[a("fish", [100, 500, 300, 650])], water=[a("pond", [90, 520, 320, 680])]), [],
     "the fish swims in water hardly larger than itself"),
    ([], record(ground=100, scenery=[a("tree", [500, 50, 600, 300])]), [], "the tree is drawn under frame_1"),
    ([], record(sky=[a("star", [600, 100, 610, 110])]), [], "the star is drawn under frame_1"),
    ([], record(ground=300, animals=[fox], things=[a("honey", [150, 330, 210, 400])]), [],
     "the honey stands just behind the fox, as if on its head"),
    ([], record(ground=300, animals=[fox], things=[a("honey", [310, 560, 370, 650])]), [], None),
    ([], record(ground=300, animals=[fox], things=[dict(a("hat", [150, 350, 250, 410]), owner="fox")]), [], None),
    ([], record(sky=[a("sun", [900, 200, 1000, 300]), a("rainbow", [950, 250, 1050, 320])]), [],
     "the rainbow passes over the sun"),
    ([], record(sky=[a("sun", [900, 200, 1000, 300]), a("rainbow", [1010, 250, 1100, 320])]), [], None),
]
for sentences, rec, areas, fault in cases:
    got = faults(rec, sentences, layout, areas)
    if got != ([fault] if fault else []):
        sys.exit("content_library : %r of %r gives %r, not %r" % (rec, sentences, got, [fault]))
# a line break inside a phrase that one more line would keep whole: a fault where the frame
# holds that line, and a word alone in a frame far bigger than it
from libgen import textdata as t
turtle = "One day, the little fox and the kind turtle went to see the big tree."
width = t.width("One day, the little fox and the kind") + 2
plain = t.set_lines(turtle, "en", width)
if t.broken_phrase(plain, ["the kind turtle"]) != "the kind turtle":
    sys.exit("content_library : %r in %d px does not break inside its phrase: %r" % (turtle, width, plain))
def text_faults(en, frame):
    data = {"fontSize": t.FONT_SIZE, "gapLeft": t.GAP_LEFT, "gapTop": t.GAP_TOP,
            "textSource": {lang: [[{"lines": en if lang == "en" else ["x"]}]] for lang in model.LANGS}}
    lay = [model.Entry(9, 1, "pageIn", 1280, 800, 640, 400, 255, ""),
           model.Entry(9, 2, "frame_1", frame[0], frame[1], 400, 400, 128, "")]
    f = check.Faults()
    check.check_phrase_breaks(PATH, data, 1, lay, f)
    check.check_lone_sentences(PATH, data, lay, f)
    return [line.split(" : ", 1)[1] for line in f.lines]
for en, frame, want in (
        (plain, (width + 10, 100), ["frame 1 en: the lines %r break inside 'the kind turtle'" % plain]),
        (plain, (width + 10, 90), []),
        (["Wow!"], (300, 42), ["frame 1 (300 x 42) holds 'Wow!' alone, a frame far bigger than its text"]),
        (["Wow!"], (100, 100), ["frame 1 (100 x 100) holds 'Wow!' alone, a frame far bigger than its text"]),
        (["Wow!"], (100, 42), []),
        (["Come on!"], (300, 100), [])):
    got = text_faults(en, frame)
    if got != want:
        sys.exit("content_library : %r in a frame %r gives %r, not %r" % (en, frame, got, want))
# the generator keeps every rule on crowded pages: a frame at the top and one in the middle, an
# activity's area over the ground, the scenery of every kind of place
frames = [[60, 20, 540, 130], [700, 300, 500, 120]]
area = [[300, 420, 1000, 760]]
for book, k, sentences in (
        (26, 6, ["They hid under a big leaf.", "Suddenly, it started to rain.", "Soon the rain stopped.",
                 "A rainbow appeared in the sky."]),
        (40, 7, ["The frog has a hat.", "I see a fish."]),
        (28, 16, ["The little cat found a big carrot.", "The little cat counted the birds: one, two, three."]),
        (11, 4, ["One morning, the little fox went outside."]),
        (26, 24, ["The little rabbit went home happily.", "That night, the little rabbit slept well."]),
        (27, 20, ["The sun began to go down.", "\u201cSee you tomorrow!\u201d said the little bear."])):
    scene = scenes.describe(book, k, sentences, "story")
    for place in [scene["place"]] if scene["place"] == "bedroom" else [p[0] for p in texts.PLACES]:
        scenes.draw(dict(scene, place=place, clear_of=area), 1280, 800, frames)
        got = faults(scenes.last_drawn, sentences, frames_layout(frames), area)
        if got or not scenes.last_drawn["animals"]:
            sys.exit("content_library : book %d page %d in the %s: %s" % (book, k, place, got or "no animals"))
# pictures drawn as their sentences say and drawn whole, each rule on a record that breaks it
# and on one that keeps it, then on the records the generator writes for crowded pages
def drawn_faults(rec, sentences):
    f = check.Faults()
    check.check_drawn_as_said(PATH, rec, sentences, f)
    check.check_whole(PATH, rec, f)
    check.check_footing(PATH, rec, f)
    return [line.split(" : ", 1)[1] for line in f.lines]
owl = a("owl", [320, 420, 460, 650])
hands, tree = ["They held hands."], ["The little fox found a big carrot under a tree."]
window = dict(a("window", [600, 100, 800, 300]), panes=[[610, 110, 695, 195], [705, 110, 790, 195],
                                                        [610, 205, 695, 290], [705, 205, 790, 290]])
for sentences, rec, fault in (
        (hands, record(animals=[fox, a("owl", [700, 420, 840, 650])]),
         "the text tells of holding hands, no two characters are drawn hand in hand"),
        (hands, record(animals=[fox, a("owl", [320, 100, 460, 330])]),
         "the text tells of holding hands, no two characters are drawn hand in hand"),
        (hands, record(animals=[fox, owl]), None),
        (tree, record(animals=[fox], things=[a("carrot", [320, 600, 520, 650])], scenery=[a("tree", [900, 300, 1050, 640])]),
         "the text tells of a tree, no tree stands beside its characters or what they found"),
        (tree, record(animals=[fox], things=[a("carrot", [320, 600, 520, 650])], scenery=[a("tree", [350, 250, 500, 300])]),
         "the text tells of a tree, no tree stands beside its characters or what they found"),
        (tree, record(animals=[fox], things=[a("carrot", [320, 600, 520, 650])], scenery=[a("tree", [540, 300, 700, 640])]), None),
        (tree, record(animals=[fox], things=[a("carrot", [320, 600, 520, 650])], scenery=[a("tree", [0, 320, 90, 640])]), None),
        (["\u201cLet's go to the farm!\u201d said the little fox."], record(animals=[fox], scenery=[a("tree", [500, 300, 600, 600])]),
         "the text names the farm, the picture draws no barn"),
        (["\u201cLet's go to the farm!\u201d said the little fox."], record(animals=[fox], scenery=[a("barn", [500, 300, 700, 600])]), None),
        (["Suddenly, it started to rain.", "Soon the rain stopped."], record(sky=[a("cloud", [300, 100, 460, 160])]),
         "the text tells of rain, the picture draws no rain clouds"),
        (["Suddenly, it started to rain.", "Soon the rain stopped."], record(sky=[dict(a("cloud", [300, 100, 460, 160]), kind="rain")]), None),
        ([], record(animals=[fox], things=[a("carrot", [320, 450, 360, 650])]), "the carrot stands on its tip"),
        ([], record(animals=[fox], things=[a("carrot", [320, 500, 600, 650])]), "the carrot stands 150 px tall beside characters 250 px tall"),
        ([], record(animals=[fox], things=[a("carrot", [320, 580, 600, 650])]), None),
        ([], record(animals=[fox], things=[a("carrot", [250, 450, 290, 650])]), None),
        ([], record(animals=[fox, a("hedgehog", [120, 330, 260, 420])]), "the hedgehog stands on the fox's head"),
        ([], record(place="bedroom", scenery=[window], sky=[a("moon", [670, 150, 730, 210])]), "the moon is drawn over the window's bars"),
        ([], record(place="bedroom", scenery=[window], sky=[a("star", [690, 230, 700, 240])]), "the star is drawn over the window's bars"),
        ([], record(place="bedroom", scenery=[window], sky=[a("moon", [620, 120, 680, 180]), a("star", [720, 230, 730, 240])]), None),
        ([], record(ground=300, scenery=[a("house", [900, 250, 1100, 500])], water=[a("sea", [0, 280, 1280, 520])]),
         "the house stands in the water"),
        ([], record(ground=300, scenery=[a("house", [900, 250, 1100, 560])], water=[a("sea", [0, 280, 1280, 520])]), None)):
    got = drawn_faults(rec, sentences)
    if got != ([fault] if fault else []):
        sys.exit("content_library : %r of %r gives %r, not %r" % (rec, sentences, got, [fault]))
for book, k, sentences in (
        (13, 9, ["The gentle owl smiled too.", "They said hello.", "They held hands."]),
        (21, 9, ["The little elephant found a big carrot under a tree.",
                 "The little elephant shared the big carrot with the gentle lion."]),
        (29, 12, ["The little dog found a little cake under a tree.", "Along came the bee."]),
        (30, 21, ["\u201cLet's go to the farm!\u201d said the little duck.", "Along came the hedgehog.",
                  "\u201cCan I play too?\u201d asked the hedgehog.", "Along came the sheep."]),
        (16, 9, ["Suddenly, it started to rain.", "They said hello.", "Soon the rain stopped."]),
        (1, 17, ["That night, the little fox slept well."])):
    scene = scenes.describe(book, k, sentences, "story")
    for place in [scene["place"]] if scene["place"] in ("bedroom", "farm") else [p[0] for p in texts.PLACES]:
        scenes.draw(dict(scene, place=place), 1280, 800, frames)
        got = drawn_faults(scenes.last_drawn, sentences)
        if got:
            sys.exit("content_library : book %d page %d in the %s: %s" % (book, k, place, got))
# a curl sheet over page 477 that shows page 5, its ground elsewhere
root = sys.argv[2]
os.makedirs(os.path.join(root, "imgAdd"))
info = PngImagePlugin.PngInfo()
info.add_text("drawn-scene", json.dumps(record(grounds=[[700, 500, 900, 600]])))
Image.new("RGB", (8, 8)).save(os.path.join(root, "imgAdd/curl_5.png"), pnginfo=info)
f = check.Faults()
check.check_sheets(477, 6, layout, root, f)
want = ["imgAdd/curl_5.png : lies over page 477, its picture shows page 5",
        "imgAdd/curl_5.png : the text of frame_1 stands outside its ground (the picture draws none there)"]
if [line for line in f.lines if line.startswith("imgAdd/curl_5.png")] != want:
    sys.exit("content_library : a curl sheet of another page gives %r" % f.lines)
EOF

# a curl sheet shown where the curl lays it still (its copies' first cut: the corners' offsets
# of src/combine/pageCurl.cpp) meets the page under it
/usr/bin/python3 - "$SRC/tools" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from libgen import draw, scenes
scene = scenes.describe(26, 5, ["The little rabbit sang a happy song.", "Suddenly, it started to rain."], "story")
panels = [[404, 42, 470, 134]]
page = draw.page_picture(476, 1280, 800, scene, panels).convert("RGB")
sheet = draw.control_image("imgAdd/curl_1.png", 1280, 800, scene, panels).convert("RGB")
tl, bl, br, tr = (0, 0), (0, 739), (1280, 739), (1282, 0)
total, n = 0, 0
for v in range(5, 800, 23):
    for u in range(5, 1276, 23):
        s, t = u / 1280, v / 800
        x = (1 - t) * ((1 - s) * tl[0] + s * tr[0]) + t * ((1 - s) * bl[0] + s * br[0])
        y = (1 - t) * ((1 - s) * tl[1] + s * tr[1]) + t * ((1 - s) * bl[1] + s * br[1])
        a, b = sheet.getpixel((u, v)), page.getpixel((min(1279, round(x)), min(799, round(y))))
        d = sum(abs(p - q) for p, q in zip(a, b)) / 3
        total, n = total + d, n + 1
if total / n > 4:
    sys.exit("content_library : a curl sheet at rest differs from its page by %.1f on average" % (total / n))
EOF

# a page holds a few sentences (more only where a retell row reads them) and draws a few
# characters, and no one who waved goodbye comes along again on it, in every language; the
# generator's stories keep both on the crowded pages of the books with many sentences a page
/usr/bin/python3 - "$SRC/tools" <<'EOF'
import importlib.machinery, importlib.util, os, sys
sys.path.insert(0, sys.argv[1])
loader = importlib.machinery.SourceFileLoader("check", os.path.join(sys.argv[1], "check-library"))
check = importlib.util.module_from_spec(importlib.util.spec_from_loader("check", loader))
loader.exec_module(check)
from libgen import model, pages, scenes, texts
PATH = "text_data/qm_r_b25/insertText_19.json"
need = pages.row_needs(model.load_retell_rows()[25]).get(19, 0)
def crowd(count, animals, need, book=25):
    f = check.Faults()
    rec = {"animals": [{"name": a, "box": [0, 0, 50, 50]} for a in animals]}
    check.check_crowd(PATH, 462, book, count, count, need, rec, f)
    return [line.split(" : ", 1)[1] for line in f.lines], sorted(f.fixed)
for count, animals, need_, book, want in (
        (8, ["fox", "frog"], need, 25, ([], [462])),  # book 25's row (19, 8, 8) reads sentence 8 of page 462
        (9, ["fox"], need, 25, (["9 sentences on a page, more than 5 (no retell row reads past sentence 8)"], [])),
        (6, ["fox"], 0, 25, (["6 sentences on a page, more than 5 (no retell row reads past sentence 5)"], [])),
        (5, ["fox", "owl", "bee", "cat", "pig", "hen", "bird", "bird", "bird"], 0, 25, ([], [])),
        (5, ["fox", "owl", "bee", "cat", "pig", "hen", "dog"], 0, 25,
         (["7 characters drawn on a page, more than 6: fox, owl, bee, cat, pig, hen, dog"], [])),
        (2, ["fish", "cat", "dog", "duck", "frog", "pig", "bird"], 0, 38,
         (["7 characters drawn on a page, more than 6: fish, cat, dog, duck, frog, pig, bird"], []))):
    got = crowd(count, animals, need_, book)
    got = ([g.replace("images/p462_pagein.png : ", "") for g in got[0]], got[1])
    if got != want:
        sys.exit("content_library : %d sentences, %r in book %d give %r, not %r" % (count, animals, book, got, want))
b = texts.Book(22)
def page(*visits):
    return {"textSource": {lang: [[{"lines": [b.sentence(t, 5, ep)[lang]]} for t, ep in visits]] for lang in model.LANGS}}
leave, come, play = texts.GOODBYE, texts.COME_ALONG, texts.VISITS[1]
for visits, want in (
        ([(leave, 3), (come, 3)], ["%s sentence 2: %r comes along after waving goodbye on the page"
                                   % (lang, b.slots(lang, 5, 3)["V"]) for lang in model.LANGS]),
        ([(come, 3), (play, 3), (leave, 3)], []),
        ([(leave, 3), (come, 4)], [])):
    f = check.Faults()
    check.check_goodbyes(PATH, page(*visits), f)
    got = [line.split(" : ", 1)[1] for line in f.lines]
    if [g.lower() for g in got] != [w.lower() for w in want]:
        sys.exit("content_library : %r gives %r, not %r" % (visits, got, want))
rows = model.load_retell_rows()
for book in (22, 25, 26, 27, 31, 35, 36):
    counts = pages.sentence_counts(book, lambda k: 1, lambda k: False, rows.get(book, []))
    story = texts.story_sentences(book, counts)
    b = texts.Book(book)
    for k, sentences in story.items():
        named = [a for a in scenes.animal_words(" ".join(s["en"] for s in sentences).lower()) if a != "bird"]
        cast = set(named) | {b.nouns["hero"][0], b.nouns["friend"][0]}
        f = check.Faults()
        check.check_goodbyes(PATH, {"textSource": {lang: [[{"lines": [s[lang]]} for s in sentences]]
                                                   for lang in model.LANGS}}, f)
        if len(cast) > check.MOST_CHARACTERS or f.lines:
            sys.exit("content_library : book %d page %d names %s: %s" % (book, k, sorted(cast), f.lines))
EOF

# the reading-mode page's stacked frames read as one column, its lines evenly spaced (as the
# app places them from the rooms), and a sentence broken inside a phrase in a frame too small
# to keep it whole gives way to a short one
/usr/bin/python3 - "$SRC/tools" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from libgen import model, pages, textdata as t
def line_ys(data, layout):
    """y of every English line as the app sets them."""
    frames = sorted((e for e in layout if e.is_frame()), key=lambda e: int(e.name.split("_")[1]))
    f, ys = data["fontSize"], []
    for e, groups, room in zip(frames, data["textSource"]["en"], data["textSource"]["rooms"]):
        mods, n = dict(room), sum(len(g["lines"]) for g in groups)
        gaps = [t.LINE_GAP * f * v for v in mods["gapY_add"]]
        if mods["gap_top_add"][0] == "autoMiddle":
            y = e.y if n == 1 else e.y - e.h / 2 + f / 2 + (e.h - f - gaps[1] * (n - 1)) / 2
        else:
            y = data["gapTop"] + mods["gap_top_add"][0] + e.y - e.h / 2 + f / 2 + gaps[0] + f - t.LINE_GAP * 23
        ys += [y + sum(gaps[1:i + 1]) for i in range(n)]
    return ys
s = {lang: "The little fox went out." for lang in model.LANGS}
for page in (4, 474):
    layout = model.load_layouts()[page]
    holds = pages.column_lines(page, layout, False) or 3
    data = t.source_data(t.page_frames(layout, "story"), [s] * holds, keep={},
                         columns=pages.frame_columns(layout))
    ys = line_ys(data, layout)
    steps = [round(b - a, 1) for a, b in zip(ys, ys[1:])]
    if len(ys) != holds or max(steps) - min(steps) > 1:
        sys.exit("content_library : page %d's column of %d lines is set at %r apart" % (page, holds, steps))
night = [{"en": "That night, the little rabbit slept well.", "ko": "그날 밤, 아기 토끼는 푹 잠을 잤어요.",
          "ch": "那天晚上，小兔子睡得很香。", "vn": "Đêm đó, chú thỏ nhỏ ngủ rất ngon."},
         {"en": "The little rabbit was very happy.", "ko": "아기 토끼는 정말 행복했어요.",
          "ch": "小兔子非常开心。", "vn": "Chú thỏ nhỏ cảm thấy rất hạnh phúc."}]
quiet = [{"en": "All was quiet.", "ko": "사방이 조용했어요.", "ch": "四周静悄悄的。", "vn": "Mọi thứ yên tĩnh."}]
keep = {"en": ["the little rabbit"], "ko": ["아기 토끼"], "ch": ["小兔子"], "vn": ["chú thỏ nhỏ"]}
frame = (282, 126)
if t.fit_frames(night, [frame], quiet)[1] != night:
    sys.exit("content_library : sentences that fit their frame gave way without phrases to keep")
got = t.fit_frames(night, [frame], quiet, keep=keep)[1]
if got != [quiet[0], night[1]] or any(t.breaks_phrase(got, [0, 1], n, frame, t.FONT_SIZE, keep) for n in (0, 1)):
    sys.exit("content_library : a sentence broken inside its phrase stays: %r" % [g["en"] for g in got])
EOF

# frames under the overlay's controls, as the layouts' generator and the checker see them
/usr/bin/python3 - "$SRC/tools" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from libgen import pages
cases = [  # (w, h, x, y) of a frame, the control it lies under
    ((426, 74, 998, 78), "exit button"),
    ((316, 44, 1073, 742), "bar buttons"),
    ((486, 104, 297, 725), "menu button"),
    ((300, 40, 400, 760), "page counter"),
    ((200, 60, 1150, 300), "recording panel and repeat column"),
    ((900, 80, 640, 60), None),
    ((330, 44, 721, 760), None),
    ((500, 100, 300, 650), None),
]
for (w, h, x, y), want in cases:
    got = pages.control_under(pages.Box(w, h, x, y))
    if got != want:
        sys.exit("content_library : frame %s lies under %r, not %r" % ((w, h, x, y), got, want))
EOF

# covers and the setting of lines: a back cover whose title ribbon is empty, a shelf cover
# of other animals than its book's cover, a sentence whose last line holds one word alone
COVERS="$TMP/covers"
cp -r "$LIB/documents" "$COVERS"
LONE="$(/usr/bin/python3 - "$COVERS" "$SRC/tools" <<'EOF'
import json, os, sys
from PIL import Image, PngImagePlugin
root = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from libgen import model, textdata as t
def rewrite(name, text=None, animals=None):
    path = os.path.join(root, "images", name)
    img = Image.open(path)
    img.load()
    info = PngImagePlugin.PngInfo()
    info.add_text("drawn-text", img.info["drawn-text"] if text is None else json.dumps(text))
    record = json.loads(img.info["drawn-scene"])
    if animals is not None:
        record["animals"] = [{"name": a, "box": [10, 10, 60, 60]} for a in animals]
    info.add_text("drawn-scene", json.dumps(record))
    img.save(path, pnginfo=info)
rewrite("p%d_pagein.png" % model.get_gap(1), text=[])  # book 1's back cover
kk = next(kk for kk in range(1, 41) if model.book_of_cover(kk) == 37)
rewrite("p1_items_01_%02d.png" % kk, animals=["pig"])
# a sentence of two lines in frame 1 of a page of book 1 set with its last word alone,
# though two lines would balance
layouts = model.load_layouts()
words = "Then the little fox said hello to the kind turtle and the owl with a big".split()
for k in range(3, model.PAGES_PER_BOOK[0] - 1):
    frame = next((e for e in layouts.get(model.get_gap(0) + k, []) if e.name == "frame_1"), None)
    path = os.path.join(root, model.text_data_path(1, k))
    d = json.load(open(path, encoding="utf-8"))
    if frame is None or "textSource" not in d or d["fontSize"] != t.FONT_SIZE:
        continue
    room = dict((d["textSource"].get("rooms") or [None])[0] or [])
    width = t.wrap_width(frame.w)
    for group in d["textSource"]["en"][0]:
        if set(room.get("fontSize_add", [1])) != {1} or len(group["lines"]) != 2:
            continue
        for i in range(len(words)):
            text = " ".join(words[i:] + ["smile."])
            lines = t.wrap(text, "en", width)
            if len(lines) == 2 and t.lone(lines[-1]) and not t.lone(t.set_lines(text, "en", width)[-1]):
                group["lines"] = lines
                json.dump(d, open(path, "w", encoding="utf-8"), ensure_ascii=False)
                print(k)
                sys.exit(0)
EOF
)"
[ -n "$LONE" ] || fail "book 1 has no frame to set a lone word in"
# a sentence of book 1 broken inside the hero's name, though its frame holds it whole
SPLIT="$(/usr/bin/python3 - "$COVERS" "$SRC/tools" "$LONE" <<'EOF'
import json, os, sys
root = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from libgen import model
for k in range(3, model.PAGES_PER_BOOK[0] - 1):
    path = os.path.join(root, model.text_data_path(1, k))
    d = json.load(open(path, encoding="utf-8"))
    if k == int(sys.argv[3]) or "textSource" not in d or "haveImg" in json.dumps(d["textSource"].get("rooms")):
        continue
    for frame, groups in enumerate(d["textSource"]["en"], start=1):
        for group in groups:
            line = group["lines"][0]
            at = line.lower().find("the little fox ")
            if len(group["lines"]) == 1 and at >= 0:
                group["lines"] = [line[:at + len("the little")], line[at + len("the little "):]]
                json.dump(d, open(path, "w", encoding="utf-8"), ensure_ascii=False)
                print(k, frame)
                sys.exit(0)
EOF
)"
[ -n "$SPLIT" ] || fail "book 1 has no sentence to break inside its hero's name"
if "$SRC/tools/check-library" "$COVERS" --books 1,37 > "$TMP/covers.log"; then fail "check-library passed broken covers"; fi
grep -q "images/p19_pagein.png : the title ribbon is empty" "$TMP/covers.log" || fail "an empty title ribbon not reported"
grep -q "images/p1_items_01_[0-9]*.png : the shelf's cover shows pig, the book's cover (images/p[0-9]*_pagein.png) " \
  "$TMP/covers.log" || fail "a shelf cover of other animals than its book's not reported"
grep -q "insertText_$LONE.json : frame 1 en: 'smile.' stands alone on the last line" "$TMP/covers.log" \
  || fail "a last line of one word not reported"
read -r SPLIT_PAGE SPLIT_FRAME <<< "$SPLIT"
grep -q "insertText_$SPLIT_PAGE.json : frame $SPLIT_FRAME en: the lines .* break inside 'the little fox'" "$TMP/covers.log" \
  || fail "a line break inside a character's name not reported"

# no such book
if "$SRC/tools/make-library" "$TMP/none" --books 41 2> "$TMP/none.log"; then fail "book 41 accepted"; fi

# served on loopback, nothing outside the folder
"$SRC/tools/serve-library" "$LIB" --port 0 > "$TMP/serve.log" 2> "$TMP/serve.err" &
SERVER_PID=$!
for _ in $(seq 1 50); do grep -q "serving" "$TMP/serve.log" && break; sleep 0.1; done
PORT="$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$TMP/serve.log")"
[ -n "$PORT" ] || fail "server did not start"
URL="http://127.0.0.1:$PORT"
curl -sf -o "$TMP/got.zip" "$URL/QM/split/qm_r_all/qm_r_all_data.zip" || fail "archive not served"
cmp -s "$TMP/got.zip" "$ARCH/qm_r_all_data.zip" || fail "served archive differs"
for path in "QM/" "QM/split/qm_r_all/" "../etc/passwd" "%2e%2e/%2e%2e/etc/passwd" "QM/missing.zip"; do
  code="$(curl -s --path-as-is -o /dev/null -w '%{http_code}' "$URL/$path")"
  [ "$code" = 404 ] || fail "$path gave $code"
done
echo "content_library : ok"
