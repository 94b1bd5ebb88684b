"""The pages whose layouts the project makes, their sentence counts and their layouts.

Layouts follow the given books: `pageIn` first; story pages carry one to three text frames
at the top or bottom edge, sized to hold the page's sample text in every language; retell
pages carry the R retell pictures on a winding path with R - 1 arrows between them and
three text frames (two at the top, one at the bottom right); opening pages, covers and the
level-1 story pages carry `pageIn` alone.
"""
import math
import random


from . import model, scenes, textdata, texts


# Book 3's pages 47-51, books 4-6 (52-98), book 7's page 99, book 25's pages 463-471 and
# books 26-40 (472-854).
OWN_PAGES = frozenset(range(47, 100)) | frozenset(range(463, 855))

# Story pages of books 26-36 that host a feature built on the page hook block, one each.
HOST_PAGES = {
    476: "page curl",
    503: "keyframe scrubber",
    566: "card matching game",
    598: "swipe box",
    629: "item swipe",
    655: "slide puzzle",
    681: "towers game",
    711: "door cover",
    742: "pinch zoom",
}

# Where an activity's pieces stand beyond its layout rows ([left, top, right, bottom] on the
# screen): the card game's four cards with their lights and its counters (its rows are sprite
# sheets), the slide puzzle's 3 x 3 grid of 170 px pieces round (640, 470).
HOST_AREAS = {
    566: [[142, 282, 1138, 573], [795, 690, 1245, 780]],
    655: [[385, 215, 895, 725]],
}
# Layout rows that are no activity's pieces.
PAGE_ROWS = ("pageIn", "frame_", "title", "items_")


def activity_areas(page, layout):
    """[left, top, right, bottom] on the screen of each piece of the activity a host page carries
    (its layout rows shown on the page, and HOST_AREAS), and the ways its pieces move; [] on
    other pages."""
    if page not in HOST_PAGES:
        return []
    rows = {e.name: [e.x - e.w / 2, e.y - e.h / 2, e.x + e.w / 2, e.y + e.h / 2] for e in layout
            if not e.name.startswith(PAGE_ROWS) and e.alpha255 > 0}
    areas = list(rows.values()) + HOST_AREAS.get(page, [])
    # the ways the pieces move: the item swipe's ball to its target, a swipe box's balls to its rings
    ways = {}
    for name, box in rows.items():
        way = "itemSwipe" if name in ("itemSwipe_drag", "itemSwipe_target") else \
            name.rsplit("_", 1)[0] if name.startswith("swipeBox_") else None
        if way:
            ways.setdefault(way, []).append(box)
    for boxes in ways.values():
        areas.append([min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
                      max(b[3] for b in boxes)])
    return areas


FRAME_ALPHA = 128
# Room around the text inside a frame, px.
PAD_X = 8
PAD_Y = 10
EDGE = (16, 44)  # distance of an edge frame from the page's top edge, px (range)
BOTTOM_EDGE = (92, 112)  # from the bottom edge: clear of the menu button, page counter and bar buttons
RIGHT_SIDE = (134, 150)  # from the right edge at the top: clear of the exit button and recording panel
WIDE = 960  # the widest frame: centred, it keeps clear of the controls at the right edge
GAP = 6  # between stacked frames
MANY_SENTENCES = 8  # a page with this many sentences gets two wide frames, top and bottom
FULL_FRAME = 5  # one frame with this many sentences is centred and wide


def books_with_own_pages():
    return sorted({model.book_of_page(p) for p in OWN_PAGES})


# ---- sentence counts ----

def base_count(book, k):
    """Sentences a story page has before frames and retell rows ask for more."""
    if book in model.LEVEL_ONE:
        return 1 + (book + k) % 2
    return 2 + (book * 7 + k * 3) % 3


def row_needs(rows):
    """Page within the book -> the highest sentence a retell row reads there."""
    need = {}
    for page_k, _first, last in rows:
        need[page_k] = max(need.get(page_k, 0), last)
    return need


# Books whose sentence counts are fixed: the pages their cue-time table lists (page within
# the book -> sentences), read by the earlier narration box from one clip a page.
FIXED_COUNTS = {4: dict(zip(range(3, 17), (3, 1, 1, 1, 1, 1, 3, 1, 3, 1, 3, 1, 4, 3)))}


def sentence_counts(book, frames_of, has_title, rows, room_of=lambda k: None, column_of=lambda k: None):
    """Sentences per story page: the base count, raised to fill every frame and every retell row.

    frames_of(k) is the number of text frames the page's text fills; has_title(k) tells
    whether frame 1 and sentence 1 are the book's title; room_of(k) is the number of lines
    the frames of a given layout hold (None where the frames are made for the text), which
    lowers the base count so that the text fits; column_of(k) the lines a given layout's
    stacked frames hold as one column (`column_lines`), which the reading-mode page fills, a
    sentence a line (else a sentence a frame).
    """
    need = row_needs(rows)
    counts = {}
    for k in range(1, model.PAGES_PER_BOOK[book - 1] + 1):
        if model.role(book, k) != "story":
            continue
        title = 1 if has_title(k) else 0
        # the reading-mode page: a sentence a line of its column of frames, else a sentence a frame
        base = (column_of(k) or 1) if k == 3 and book not in model.LEVEL_ONE else base_count(book, k)
        room = room_of(k)
        if room is not None:
            base = min(base, max(1, room))
        counts[k] = max(base, frames_of(k) - title, need.get(k, 0) - title)
        fixed = FIXED_COUNTS.get(book, {}).get(k)
        if fixed is not None:
            if fixed < need.get(k, 0) - title:
                raise ValueError("book %d page %d: %d sentences, a retell row reads more" % (book, k, fixed))
            counts[k] = fixed
    return counts


def given_room(page, layout, has_title):
    """Lines the text frames of a given layout hold (the title's frame left out), or None on our pages."""
    if page in OWN_PAGES:
        return None
    frames = textdata.page_frames(layout, "story")
    if has_title:
        frames = frames[1:]
    return sum(textdata.capacity(h) for _w, h in frames) if frames else None


def frame_columns(layout):
    """(top, below) by text frame (in frame order): its top edge on the screen, and the number
    (from 0) of the frame right under it in a stack of frames (one ground under them), or None."""
    frames = sorted((e for e in layout if e.is_frame()), key=lambda e: int(e.name.split("_")[1]))
    below = [None] * len(frames)
    for run in scenes.stacks([[e.x - e.w / 2, e.y - e.h / 2, e.w, e.h] for e in frames]):
        for a, b in zip(run, run[1:]):
            below[a] = b
    return [(e.y - e.h / 2, b) for e, b in zip(frames, below)]


def column_lines(page, layout, has_title):
    """Lines the stacked text frames of a given layout hold as one column, evenly spaced (a
    frame of no stack holding one), the title's frame left out; None on our pages or without
    a stack."""
    if page in OWN_PAGES:
        return None
    frames = textdata.page_frames(layout, "story")
    columns = frame_columns(layout)
    if has_title:
        frames, columns = frames[1:], [(top, None if b is None or b < 1 else b - 1) for top, b in columns[1:]]
    belows = [b for _top, b in columns]
    if not any(b is not None for b in belows):
        return None
    boxes = [(top, h, 1, textdata.FONT_SIZE) for (top, _b), (_w, h) in zip(columns, frames)]
    return sum(max(1, textdata.column_room(boxes, belows, j)) for j in range(len(boxes)))


# ---- text measure ----

def line_height(lines):
    """Height of a block of lines as the text builder stacks them (first line centre to last, plus one line)."""
    return textdata.FONT_SIZE + textdata.LINE_GAP * textdata.FONT_SIZE * (lines - 1)


def wrap_width(frame_w):
    """The width the library's text is wrapped to in a frame of that width."""
    return frame_w - textdata.GAP_LEFT - 4


def line_width(line, size=textdata.FONT_SIZE):
    """Drawn width of one line in the library's font."""
    return textdata.width(line, size)


def wrapped(sentences, frame_w):
    """Lines per language of these sentences as the library wraps them in a frame of that width."""
    return {lang: [line for s in sentences for line in textdata.wrap(s[lang], lang, wrap_width(frame_w), cut=True)]
            for lang in model.LANGS}


def _even_up(v):
    return int(math.ceil(v / 2.0)) * 2


def hug(sentences, max_w):
    """(w, h) of a frame that holds the sentences in every language, wrapped to about max_w.

    The frame is narrowed to its widest line where that keeps every line break, and
    widened where a line is wider than the wrap allows (punctuation kept with its word).
    """
    limit = max_w
    for _ in range(8):
        lines = wrapped(sentences, limit)
        widest = max(line_width(line) for ls in lines.values() for line in ls)
        most = max(len(ls) for ls in lines.values())
        h = _even_up(line_height(most) + 2 * PAD_Y)
        w = _even_up(widest + textdata.GAP_LEFT + 4 + PAD_X)
        if w <= limit:
            return (w, h) if wrapped(sentences, w) == lines else (limit, h)
        if widest + textdata.GAP_LEFT + 4 <= limit:
            return limit, h  # fits, without the room at its end
        limit = _even_up(widest + textdata.GAP_LEFT + 4)
    raise ValueError("no frame width holds the lines of %r" % sentences[0]["en"])


# ---- placing frames ----

class Box:
    __slots__ = ("w", "h", "x", "y")

    def __init__(self, w, h, x, y):
        self.w, self.h, self.x, self.y = w, h, x, y

    def left(self):
        return self.x - self.w / 2

    def right(self):
        return self.x + self.w / 2

    def top(self):
        return self.y - self.h / 2

    def bottom(self):
        return self.y + self.h / 2

    def inside(self, w=1280, h=800):
        return self.left() >= 0 and self.top() >= 0 and self.right() <= w and self.bottom() <= h

    def overlaps(self, o, gap=0):
        return not (self.right() + gap <= o.left() or o.right() + gap <= self.left()
                    or self.bottom() + gap <= o.top() or o.bottom() + gap <= self.top())


# Slots: (column, row); column "left", "centre", "right"; row "top", "bottom".
SLOT_WIDTH = {"left": (400, 540), "centre": (720, WIDE), "right": (400, 540)}
ONE_FRAME = [("centre", "top"), ("centre", "bottom"), ("left", "top"), ("right", "top"),
             ("left", "bottom"), ("right", "bottom")]
TWO_FRAMES = [[("left", "top"), ("right", "bottom")], [("right", "top"), ("left", "bottom")],
              [("centre", "top"), ("centre", "bottom")], [("left", "top"), ("right", "top")],
              [("left", "bottom"), ("right", "bottom")]]
THREE_FRAMES = [["stack"], [("left", "top"), ("right", "top"), ("centre", "bottom")]]


def _place(slot, w, h, rnd):
    column, row = slot
    edge = rnd.randint(*(EDGE if row == "top" else BOTTOM_EDGE))
    side = rnd.randint(30, 90)
    if column == "centre":
        x = 640 + rnd.randint(-24, 24)
    elif column == "left":
        x = side + w / 2
    else:
        x = 1280 - (rnd.randint(*RIGHT_SIDE) if row == "top" else side) - w / 2
    y = edge + h / 2 if row == "top" else 800 - edge - h / 2
    return Box(w, h, int(round(x)), int(round(y)))


def _slot_width(slot, rnd, wide=False):
    lo, hi = SLOT_WIDTH[slot[0]]
    return WIDE if wide and slot[0] == "centre" else rnd.randint(lo // 2, hi // 2) * 2


def _stack(blocks, rnd, wide):
    """Frame 1 wide at the top, each later frame just below the one before (as on reading-mode pages)."""
    top = rnd.randint(*EDGE)
    x = 640 + rnd.randint(-8, 8)
    max_w = WIDE if wide else rnd.randint(420, 480) * 2
    sizes = [hug(block, max_w if i == 0 else max_w - 60) for i, block in enumerate(blocks)]
    below = max(w for w, _h in sizes[1:])  # the frames under frame 1 share one width
    boxes = []
    for i, (w, h) in enumerate(sizes):
        boxes.append(Box(w if i == 0 else below, h, x, int(round(top + h / 2))))
        top += h + GAP
    return boxes


# The overlay's controls as the app draws them on a book page (left, top, right, bottom):
# text frames keep clear of them.
CONTROLS = {
    "exit button": (1170, 26, 1244, 98),
    "recording panel and repeat column": (1160, 20, 1256, 590),
    "menu button": (0, 719, 126, 795),
    "page counter": (123, 734, 545, 781),
    "bar buttons": (897, 744, 1153, 787),
}
CONTROL_GAP = 6


def control_under(box):
    """The name of a control the frame box lies under, or None."""
    for name, (left, top, right, bottom) in CONTROLS.items():
        if not (box.right() + CONTROL_GAP <= left or right + CONTROL_GAP <= box.left()
                or box.bottom() + CONTROL_GAP <= top or bottom + CONTROL_GAP <= box.top()):
            return name
    return None


def _fits(boxes):
    if not all(b.inside() for b in boxes):
        return False
    if any(control_under(b) for b in boxes):
        return False
    return not any(a.overlaps(b, GAP) for i, a in enumerate(boxes) for b in boxes[i + 1:])


def story_frames(page, blocks, host=False, stacked=False):
    """Boxes of a story page's frames, one per block of sentences; `stacked`: one under the other."""
    rnd = random.Random(page * 104729)
    count = len(blocks)
    many = sum(len(b) for b in blocks) >= MANY_SENTENCES
    if host:
        templates = [[("centre", "top")]]
    elif stacked:
        templates = [["stack"]]
    elif many and count == 2:
        templates = [[("centre", "top"), ("centre", "bottom")]]
    elif count == 1 and sum(len(b) for b in blocks) >= FULL_FRAME:
        templates = [[("centre", "top")], [("centre", "bottom")]]  # a long text takes the page's width
    elif count == 1:
        templates = [[s] for s in ONE_FRAME]
    elif count == 2:
        templates = list(TWO_FRAMES)
    else:
        templates = list(THREE_FRAMES)
    first = rnd.randrange(len(templates))
    order = templates[first:] + templates[:first]
    for wide in ((True,) if many else (False, True)):
        for template in order:
            if template == ["stack"]:
                boxes = _stack(blocks, rnd, wide)
            else:
                boxes = []
                for slot, block in zip(template, blocks):
                    w, h = hug(block, _slot_width(slot, rnd, wide))
                    boxes.append(_place(slot, w, h, rnd))
            if _fits(boxes):
                return boxes
    raise ValueError("page %d: no frame places fit its text" % page)


def frame_count(book, k, page, sentences_hint):
    """How many text frames a story page gets."""
    if book in model.LEVEL_ONE:
        return 0
    if page in HOST_PAGES:
        return 1
    if k == 3:
        return 3  # the reading-mode page, as the given books' third pages
    rnd = random.Random(page * 7907)
    if sentences_hint >= MANY_SENTENCES:
        return 2
    roll = rnd.random()
    if roll < 0.6 or sentences_hint < 2:
        return 1
    if roll < 0.88 or sentences_hint < 3:
        return 2
    return 3


# ---- retell pages ----

def retell_items(page, rows):
    """(pictures, arrows): boxes of the R retell pictures and the R - 1 arrows between them."""
    rnd = random.Random(page * 15485863)
    cols = 3 if rows in (6, 9) else 4
    lines = int(math.ceil(rows / cols))
    x0, x1, y0, y1 = 110, 1170, 150, 700
    cw, ch = (x1 - x0) / cols, (y1 - y0) / lines
    cells = []
    for i in range(rows):
        r, c = divmod(i, cols)
        if r % 2:
            c = cols - 1 - c  # a winding path: every other row runs back
        cells.append((c, r))
    pictures = []
    for c, r in cells:
        w = _even_up(min(cw * rnd.uniform(0.58, 0.72), 280))
        h = _even_up(min(ch * rnd.uniform(0.62, 0.78), w * 0.95, 250))
        x = x0 + cw * (c + 0.5) + rnd.randint(-12, 12)
        y = y0 + ch * (r + 0.5) + rnd.randint(-10, 10)
        pictures.append(Box(w, h, int(round(x)), int(round(y))))
    arrows = []
    for a, b in zip(pictures, pictures[1:]):
        if abs(a.y - b.y) < ch / 2:  # same row: a flat arrow in the gap
            left, right = (a, b) if a.x < b.x else (b, a)
            gap = right.left() - left.right()
            h = rnd.choice((14, 16, 18, 22))
            w = _even_up(max(h + 8, min(60, gap - 12)))  # wider than high: drawn flat
            arrows.append(Box(w, h, int(round((left.right() + right.left()) / 2)),
                              int(round((a.y + b.y) / 2))))
        else:  # down to the next row
            gap = b.top() - a.bottom()
            w = rnd.choice((14, 16, 18, 20))
            h = _even_up(max(w + 8, min(52, gap - 10)))  # higher than wide: drawn pointing down
            arrows.append(Box(w, h, int(round((a.x + b.x) / 2)), int(round((a.bottom() + b.top()) / 2))))
    return pictures, arrows


def retell_frames(page, sentences):
    """Frames 1 and 2 stacked at the top, frame 3 at the bottom between the page counter and the
    bar buttons, one sentence each."""
    rnd = random.Random(page * 32452843)
    w1, h1 = hug([sentences[0]], 640)
    w2, h2 = hug([sentences[1]], 640)
    w = max(w1, w2)
    x = rnd.randint(520, 580)
    top = rnd.randint(24, 36)
    f1 = Box(w, h1, x, int(round(top + h1 / 2)))
    f2 = Box(w, h2, x, int(round(top + h1 + 3 + h2 / 2)))
    w3, h3 = hug([sentences[2]], 300)
    w3 = max(w3, 132)
    bottom = 800 - rnd.randint(30, 40)
    f3 = Box(w3, h3, 721 + rnd.randint(-4, 4), int(round(bottom - h3 / 2)))
    return [f1, f2, f3]


# ---- whole layouts ----

def page_in(book, page):
    """(w, h, x, y) of the page picture: the later books draw some pictures 2 px wider, as books 21-25 do."""
    if 26 <= book <= 36 or book == 25:
        if random.Random(page * 2654435761).random() < 0.4:
            return 1282, 800, 641, 400
    return 1280, 800, 640, 400


def _row(page, order, name, box, alpha):
    return model.Entry(page, order, name, int(box.w), int(box.h), int(box.x), int(box.y), alpha, "")


def make_book(book, layouts, rows, current=None):
    """Layouts of the book's own pages: page -> [Entry], from the given layouts of its other pages;
    a story page's frames in `current` (its layouts as they stand) are kept, as many as it needs."""
    current = current or {}
    last = model.PAGES_PER_BOOK[book - 1]
    pages = {k: model.get_gap(book - 1) + k for k in range(1, last + 1)}

    def given_frames(k):
        return len(textdata.page_frames(layouts.get(pages[k]) or model.default_layout(pages[k]), "story"))

    def has_title(k):
        return pages[k] not in OWN_PAGES and any(e.name == "title" for e in layouts.get(pages[k], []))

    # Frame counts first (they raise the sentence counts), then the text, then the sizes.
    def room_of(k):
        return given_room(pages[k], layouts.get(pages[k]) or model.default_layout(pages[k]), has_title(k))

    hints = sentence_counts(book, lambda k: 1, has_title, rows, room_of)
    chosen = {}
    for k in hints:
        if pages[k] in OWN_PAGES:
            chosen[k] = frame_count(book, k, pages[k], hints[k])

    def frames_of(k):
        if k in chosen:
            return max(1, chosen[k])  # a level-1 page's text fills its one holder frame
        return given_frames(k)

    counts = sentence_counts(book, frames_of, has_title, rows, room_of)
    story = texts.story_sentences(book, counts)
    out = {}
    for k, page in pages.items():
        if page not in OWN_PAGES:
            continue
        w, h, x, y = page_in(book, page)
        entries = [model.Entry(page, 1, "pageIn", w, h, x, y, 255, "")]
        page_role = model.role(book, k)
        if page_role == "story" and chosen[k] > 0:
            blocks = [[story[k][n] for n in b] for b in textdata.split_sentences(len(story[k]), chosen[k])]
            kept = [e for e in current.get(page, []) if e.is_frame()]
            if len(kept) == len(blocks):  # make-library fits the text to them (short sentences, a smaller size)
                boxes = [Box(e.w, e.h, e.x, e.y) for e in kept]
            else:
                boxes = story_frames(page, blocks, host=page in HOST_PAGES, stacked=k == 3)
            for i, box in enumerate(boxes, start=1):
                entries.append(_row(page, len(entries) + 1, "frame_%d" % i, box, FRAME_ALPHA))
        elif page_role == "retell":
            pictures, arrows = retell_items(page, len(rows))
            for i, box in enumerate(pictures, start=1):
                entries.append(_row(page, len(entries) + 1, "items_01_%02d" % i, box, 255))
            for i, box in enumerate(arrows, start=1):
                entries.append(_row(page, len(entries) + 1, "items_02_%02d" % i, box, 255))
            for i, box in enumerate(retell_frames(page, texts.retell_sentences()), start=1):
                entries.append(_row(page, len(entries) + 1, "frame_%d" % i, box, FRAME_ALPHA))
        for e in entries:
            box = Box(e.w, e.h, e.x, e.y)
            if e.is_frame() and control_under(box):
                raise ValueError("page %d: %s lies under the %s" % (page, e.name, control_under(box)))
        out[page] = entries
    return out
