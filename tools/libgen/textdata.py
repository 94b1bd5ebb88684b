"""Text data JSON of the sample library (see docs/content-format.md)."""
from PIL import ImageFont

from . import model

FONT_FILE = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
FONT_SIZE = 23
GAP_LEFT = 6
GAP_TOP = 4
LINE_GAP = 1.3  # line gap in base font sizes, as the text builder lays lines out

# Level-1 story pages show their text in an invisible 5 x 5 holder, so their packs carry
# their own placement instead of following the frame.
LEVEL_ONE_DRIVE = {"x": 640, "y": 700, "width": 1100, "fontSize": 30, "colour": (40, 40, 40)}

# Frame size for wrapping when a page's layout gives no frame yet.
DEFAULT_FRAME = (800, 120)

_fonts = {}
NO_LINE_START = set("，。！？：；、”’）》,.!?:;")
NO_LINE_END = set("“‘（《")


def _face_index():
    """The face of the collection the app draws with: the first simplified Chinese one,
    whose punctuation is wider than the Japanese face at index 0."""
    for i in range(16):
        try:
            name = ImageFont.truetype(FONT_FILE, FONT_SIZE, index=i).getname()[0]
        except OSError:
            break
        if name.endswith(" SC"):
            return i
    return 0


def font(size):
    """The library's font at this size, as the app draws it."""
    if size not in _fonts:
        if "index" not in _fonts:
            _fonts["index"] = _face_index()
        _fonts[size] = ImageFont.truetype(FONT_FILE, size, index=_fonts["index"])
    return _fonts[size]


_widths = {}


def _width(tokens, joiner, size):
    """Width of tokens joined by joiner (token widths cached; kerning across tokens ignored)."""
    face = font(size)
    total = 0.0
    for tok in tokens:
        key = (tok, size)
        if key not in _widths:
            _widths[key] = face.getlength(tok)
        total += _widths[key]
    if joiner and len(tokens) > 1:
        total += (len(tokens) - 1) * _width([joiner], "", size)
    return total


def wrap(text, lang, width, size=FONT_SIZE):
    """Visual lines of one sentence in a box `width` px wide."""
    if lang == "ch":
        tokens = list(text)
        joiner = ""
    else:
        tokens = text.split(" ")
        joiner = " "
    lines, cur = [], []
    for tok in tokens:
        if not cur or _width(cur + [tok], joiner, size) <= width:
            cur.append(tok)
            continue
        if lang == "ch" and tok in NO_LINE_START:
            # keep closing punctuation with the character before it
            cur.append(tok)
            continue
        if lang == "ch" and cur[-1] in NO_LINE_END:
            lines.append(joiner.join(cur[:-1]))
            cur = [cur[-1], tok]
            continue
        lines.append(joiner.join(cur))
        cur = [tok]
    if cur:
        lines.append(joiner.join(cur))
    return lines


def split_sentences(count, frames):
    """Sentence numbers (0-based) per frame: contiguous blocks, earlier frames take extras."""
    base, extra = divmod(count, frames)
    out, n = [], 0
    for k in range(frames):
        size = base + (1 if k < extra else 0)
        out.append(list(range(n, n + size)))
        n += size
    return out


def centring_room(lines):
    """A room that centres a frame's lines vertically (lists long enough for every language)."""
    return [["gap_top_add", ["autoMiddle"] + [0] * (lines - 1)],
            ["fontSize_add", [1] * lines],
            ["gapY_add", [0] + [1] * (lines - 1)]]


def source_data(frames, sentences, title=None):
    """Text data in the source form: frames are (w, h); sentences a list of {lang: text}.

    With `title` (the page's title picture: w, h, x, y), sentence 1 is the book's title,
    alone in frame 1 and shown as that picture ("haveImg").
    """
    source, rooms = {lang: [] for lang in model.LANGS}, []
    if title:
        w, h, x, y = title
        marker = {"name": "haveImg", "img_w": w, "img_h": h, "img_x": x, "img_y": y}
        for lang in model.LANGS:
            source[lang].append([{"lines": [sentences[0][lang]]}])
        rooms.append([["dot", [marker]], ["positions", ["center"]]])
        frames, offset = frames[1:], 1
    else:
        offset = 0
    blocks = [[n + offset for n in b] for b in split_sentences(len(sentences) - offset, len(frames))]
    for (w, h), block in zip(frames, blocks):
        most = 0
        for lang in model.LANGS:
            groups = [{"lines": wrap(sentences[n][lang], lang, w - GAP_LEFT - 4)} for n in block]
            source[lang].append(groups)
            most = max(most, sum(len(g["lines"]) for g in groups))
        fits = most * LINE_GAP * FONT_SIZE <= h
        rooms.append(centring_room(most) if fits else None)
    if any(rooms):
        source["rooms"] = rooms
    return {"fontSize": FONT_SIZE, "gapLeft": GAP_LEFT, "gapTop": GAP_TOP, "textSource": source}


def pack_data(sentences):
    """Text data in the pack form, one frame, placed by the pack itself (level-1 pages)."""
    d = LEVEL_ONE_DRIVE
    packs = {}
    for lang in model.LANGS:
        frame = {"lines": [], "drive": [], "with": [], "withG": []}
        ranged = len(sentences) > 1
        if ranged:
            frame["start_end"] = []
        for n, sentence in enumerate(sentences, start=1):
            for line in wrap(sentence[lang], lang, d["width"], d["fontSize"]):
                first = not frame["lines"]
                gap = 0 if first else round(LINE_GAP * d["fontSize"], 2)
                frame["lines"].append(line)
                frame["drive"].append([0, 0, d["x"], d["y"], d["width"], 0, d["fontSize"], "center",
                                       *d["colour"], gap])
                frame["with"].append("text_%d_%s" % (n, lang))
                frame["withG"].append("ani_1G")
                if ranged:
                    frame["start_end"].append([1, len(sentences)])
        packs[lang] = {"frame_howMany": 1, "frame_1": frame}
    return {"textPacks": packs}


def page_frames(layout, page_role):
    """(w, h) of the text frames a page's text fills, in frame order."""
    frames = sorted((e for e in layout if e.is_frame()), key=lambda e: int(e.name.split("_")[1]))
    if frames:
        return [(e.w, e.h) for e in frames]
    return [DEFAULT_FRAME] * (3 if page_role == "retell" else 1)
