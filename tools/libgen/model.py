"""Book model, page roles, layouts and content file names shared by the library tools."""
import csv
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
LAYOUT_DIR = os.path.join(SOURCE_DIR, "src", "scenes", "layouts")

PAGES_PER_BOOK = [18, 16, 16, 17, 13, 17, 17, 24, 11, 26, 18, 26, 17, 18, 14, 14, 16, 16, 17, 18,
                  24, 25, 23, 21, 28, 26, 27, 32, 32, 31, 27, 26, 30, 30, 33, 31, 15, 14, 15, 14]
BOOK_COUNT = 40
BOOK_IDS = ["qm_r_b%02d" % b for b in range(1, 37)] + ["qm_r_0_%d_b%d" % (i, 36 + i) for i in range(1, 5)]
LEVEL_ONE = range(37, 41)
RELOAD_PAGE = 855
LANGS = ["en", "ko", "ch", "vn"]
# Shelf 1 first; slot 1 to 4 -> book number.
SHELF_MAP = [[37, 38, 39, 40], [15, 16, 9, 5], [7, 18, 13, 4], [3, 2, 14, 1], [20, 6, 17, 19],
             [11, 10, 12, 8], [21, 22, 23, 24], [25, 26, 27, 28], [29, 30, 31, 32], [33, 34, 35, 36]]

ARCHIVE_DIR = "QM/split/qm_r_all"
WHOLE_ARCHIVE = "qm_r_all_data.zip"


def get_gap(k):
    """Last global page of book k (get_gap(0) == 1, the home page)."""
    return 1 + sum(PAGES_PER_BOOK[:k])


def book_pages(book):
    """Global page numbers of a book."""
    return range(get_gap(book - 1) + 1, get_gap(book) + 1)


def book_of_page(page):
    for b in range(1, BOOK_COUNT + 1):
        if get_gap(b - 1) < page <= get_gap(b):
            return b
    return None


def role(book, k):
    last = PAGES_PER_BOOK[book - 1]
    if k == 1:
        return "opening"
    if k == 2:
        return "front_cover"
    if k == last:
        return "back_cover"
    if k == last - 1:
        return "retell"
    return "story"


def has_sentences(book, k):
    return role(book, k) in ("story", "retell")


def cover_text_names(book):
    """File names (under text_data/<id>/) of a book's front and end texts, or None."""
    if book in LEVEL_ONE:
        return None
    if book == 15:
        return ("insertText_2.json", "insertText_%d.json" % PAGES_PER_BOOK[14])
    return ("front.json", "end.json")


def shelf_slot_of_cover(kk):
    """Shelf and slot (1-based) where the home cover items_01_<kk> stands."""
    for s in range(1, 11):
        for j in range(1, 5):
            n = 4 * (s - 2) + j
            if n <= 0:
                n += 40
            if n == kk:
                return s, j
    raise ValueError(kk)


def book_of_cover(kk):
    s, j = shelf_slot_of_cover(kk)
    return SHELF_MAP[s - 1][j - 1]


# ---- file names of the content tree ----

def picture_path(page, name):
    return "images/p%d_%s.png" % (page, name.lower())


def clip_path(book, k, lang, n):
    return "effect/%s/p%d_%s_%d.mp3" % (BOOK_IDS[book - 1], k, lang, n)


def marker_path(book):
    return clip_path(book, 3, "en", 1)


def text_data_path(book, k):
    return "text_data/%s/insertText_%d.json" % (BOOK_IDS[book - 1], k)


# ---- layouts ----

class Entry:
    __slots__ = ("page", "order", "name", "w", "h", "x", "y", "alpha255", "file")

    def __init__(self, page, order, name, w, h, x, y, alpha255, file):
        self.page, self.order, self.name = page, order, name
        self.w, self.h, self.x, self.y, self.alpha255, self.file = w, h, x, y, alpha255, file

    def is_frame(self):
        return self.name.startswith("frame_")


def load_layouts(layout_dir=LAYOUT_DIR):
    """Global page -> list of Entry in creation order, from the project's layout files."""
    pages = {}
    for fname in sorted(os.listdir(layout_dir)):
        if not fname.endswith(".csv"):
            continue
        with open(os.path.join(layout_dir, fname), newline="") as f:
            lines = [ln for ln in f.read().splitlines() if ln and not ln.startswith("#")]
        for row in csv.DictReader(lines):
            e = Entry(int(row["page"]), int(row["order"]), row["name"], int(row["w"]), int(row["h"]),
                      int(row["x"]), int(row["y"]), int(row["alpha255"]), row["file"] or "")
            pages.setdefault(e.page, []).append(e)
    for entries in pages.values():
        entries.sort(key=lambda e: e.order)
    return pages


def default_layout(page):
    return [Entry(page, 1, "pageIn", 1280, 800, 640, 400, 255, "")]


def load_retell_rows():
    """Book -> list of (page within book, first, last) in row order."""
    rows = {}
    with open(os.path.join(HERE, "retell_rows.csv"), newline="") as f:
        for r in csv.DictReader(f):
            rows.setdefault(int(r["book"]), []).append((int(r["page_in_book"]), int(r["first"]), int(r["last"])))
    return rows


# ---- what the content holds besides the books ----

CONTROL_IMAGES = {
    # name under imgAdd/: (width, height)
    "mainUI/bar.png": (1280, 121),
    "mainUI/btn_code.png": (126, 75),
    "mainUI/btn_effect.png": (89, 86),
    "mainUI/btn_exit.png": (42, 42),
    "mainUI/btn_init.png": (42, 40),
    "mainUI/btn_list.png": (41, 40),
    "mainUI/btn_rec.png": (96, 94),
    "mainUI/btn_text.png": (96, 94),
    "mainUI/btn_voice.png": (96, 94),
    "mainUI/lan_ch.png": (84, 78),
    "mainUI/lan_en.png": (84, 78),
    "mainUI/lan_ko.png": (84, 78),
    "mainUI/push_ch.png": (41, 42),
    "mainUI/push_en.png": (41, 42),
    "mainUI/push_ko.png": (41, 42),
    "mainUI/push_play.png": (41, 42),
    "mainUI/push_rec.png": (41, 42),
    "mainUI/push_stop.png": (41, 42),
    "mainUI/push_trash.png": (41, 42),
    "mainUI/readStyle_1.png": (111, 111),
    "mainUI/readStyle_2.png": (111, 111),
    "mainUI/readStyle_3.png": (111, 111),
    "mainUI/recIn_box.png": (81, 81),
    "mainUI/pop_back.png": (550, 328),
    "mainUI/pop_ok.png": (200, 89),
    "mainUI/pop_cancel.png": (200, 89),
    "mainUI/scroll_line_ball.png": (10, 10),
    "tale_transition_1.png": (660, 401),
    "tale_transition_2.png": (660, 401),
    "tale_transition_3.png": (782, 668),
    "covers_mask.png": (1000, 712),
    "mask.png": (1288, 808),
    "shadow_reverse.png": (50, 800),
    "shadow.png": (50, 800),
    "background.png": (1280, 800),
    "dot.png": (5, 5),
    "dot_2.png": (5, 5),
    "door_back.png": (1280, 753),
    "door_nip.png": (539, 305),
    # the page curl's pictures on page 476 (book 26, page 5): the first curl, and arrivals
    "curl_1.png": (1280, 800),
    "curl_4.png": (1280, 800),
    "curl_5.png": (1280, 800),
    "curl_6.png": (1280, 800),
    # the slide puzzle's pieces on page 655 (book 32, page 9)
    **{"puzzle_%02d.png" % n: (170, 170) for n in range(1, 10)},
}

# The page curl's sheets ("imgAdd/curl_<k>.png" above) and the page each lies over: the first
# curl and the arrival from page 4 over book 26's page 5 (476), the arrival from page 5 over
# its page 6 (477), sheet 6 behind it.
CURL_SHEETS = {1: 476, 4: 476, 5: 477, 6: 477}

# The page whose picture the word-by-word prototype scene shows (src/scenes/namedPages.cpp: book
# 36's page 4), with frames of its own: the page's frames stand empty there.
PAGER_PAGE = 769

CONTROL_SOUNDS = [
    "backgroundMusic_main", "backgroundMusic_play", "pageTurn", "ui_open", "alertShow", "slide",
    "shelve_block", "shelve_click", "shelve_sliding",
    "game_1", "game_2", "game_3", "game_4", "game_5", "game_6", "game_7", "game_8", "game_11",
]
